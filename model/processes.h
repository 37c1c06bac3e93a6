// model/processes.h: the items that make up a product system: alternatives (each a final
// demand of economic flows and industry outputs), unit processes (the columns of the process
// tables) and industries (the sectors of the input-output tables). All three start empty.
#pragma once

#include "model/itemdata.h"
#include "model/metainfo.h"
#include "model/simplelists.h"

#include <cstdint>
#include <string>

struct Talternative {
    std::string name;          // shown unless automatic names are on
    std::string code;
    std::string description;
    std::string date;
    std::string author;
    std::uint8_t locked = 0;
    std::uint8_t active = 1;   // part of the calculation
    float cost = 0;            // life-cycle costs as uploaded from the inventory results
};

struct Tprocess {
    std::string name;
    std::string code;
    std::string description;
    std::string date;
    std::string author;
    std::uint8_t locked = 0;
    std::uint8_t metaformat = 0;        // 0 none, 1 EcoSpold, 2 ELCD: which record counts
    MetaRecord<TProcessMetaInformation1> metainformation1;
    MetaRecord<TProcessMetaInformation2> metainformation2;
    Tsourceid sourceid;                 // the data set the process came from
    std::int32_t unit = 0;              // time or area unit code 0..8
    std::int32_t stage = 1;
    std::int32_t region = 1;
    std::uint8_t allocationmethod = 1;  // 1 none, 2 surplus, 3 substitution, 4, 5 partitioning1, 2
    std::uint8_t basis1 = 0;
    std::uint8_t basis2 = 0;
    std::int32_t attribute1 = 0;        // attribute of an attribute basis, 0 none
    std::int32_t attribute2 = 0;
};

struct Tindustry {
    std::string name;
    std::string code;
    std::string description;
    std::string date;
    std::string author;
    std::uint8_t locked = 0;
    std::int32_t unit = 1;
    std::int32_t stage = 1;
    std::int32_t region = 1;
    float price = 1;
};

class Talternatives final : public Tmainlist<Talternatives, Talternative> {
public:
    static constexpr char letter = 'A';
    static constexpr const char* noun = "alternative";

    explicit Talternatives(ReferenceTable& references);

    using Titemlist::findnextbyinitial;
    // The stored name, or with automatic names on the name built from the alternative's one
    // reference flow ("output of 2 kg [G4] steel"), "composite" for several, empty for none.
    // "?" and "Cannot find alternative " + i when i or its flow names no item.
    std::string getname(std::int32_t i) const;
    void invalidatecalculation() const;

private:
    friend Titemlist<Talternatives, Talternative>;
    Talternative newrecord() const;
    std::string shownname(std::int32_t i) const { return getname(i); }
    std::string automaticname(std::int32_t i) const;
};

class Tprocesses final : public Tmainlist<Tprocesses, Tprocess> {
public:
    static constexpr char letter = 'P';
    static constexpr const char* noun = "process";

    explicit Tprocesses(ReferenceTable& references);

    using Titemlist::findnextbyinitial;
    // The text of the time or area unit code (getprocessunitname); empty for an unknown code.
    std::string getunitname(std::int32_t i) const;
    // The source id as text: its number, "-" or its GUID.
    std::string getsourceid(std::int32_t i) const;
    // 0 when the code identifies nothing (empty, " ", "?..."); else the first process with
    // exactly this name and code, 0 when none.
    std::int32_t findbynameandcode(const std::string& name, const std::string& code) const;
    void invalidatecalculation() const;

    // Meta-information of process i. `newmetainformation` sets the format (0 none, 1 EcoSpold,
    // 2 ELCD; others raise ERangeError) and gives the process a new record of it; an EcoSpold
    // record is a multioutput data set from two functional flows on. `disposemetainformation`
    // frees the record of the given format and leaves the format to the caller.
    // `fillmetainformation` mode 0 writes the process into its current record; when the user
    // switches format, mode 1 copies the EcoSpold name into the ELCD record and mode 2 back
    // (other modes raise ERangeError). `takemetainformation` reads the current record back
    // (stage and region by name, added when new; the code stays). Where a record is missing,
    // fill and take do nothing.
    void newmetainformation(std::int32_t i, std::uint8_t format);
    // The ELCD record an import read becomes the process's, format 2: no new record (and no new
    // UUID, which costs the system's random source) is made first only to be written over.
    void newmetainformation(std::int32_t i, TProcessMetaInformation2 record);
    void disposemetainformation(std::int32_t i, std::uint8_t format);
    void fillmetainformation(std::int32_t i, std::uint8_t mode);
    void takemetainformation(std::int32_t i);

private:
    friend Titemlist<Tprocesses, Tprocess>;
    friend Tmainlist<Tprocesses, Tprocess>;
    Tprocess newrecord() const;
    std::string shownname(std::int32_t i) const { return getfullname(i); }
    // Without multifunctional processes left, the allocation stores lose their output slots.
    void afterdelete();

    RecordReference<Tprocesses> m_stage, m_region;
};

class Tindustries final : public Tmainlist<Tindustries, Tindustry> {
public:
    static constexpr char letter = 'I';
    static constexpr const char* noun = "industry";

    explicit Tindustries(ReferenceTable& references);

    using Titemlist::findnextbyinitial;
    std::string getunitname(std::int32_t i) const;
    std::string getsourceid(std::int32_t) const { return ""; }   // industries carry none
    std::int32_t findbyname(const std::string& name) const;        // first exact match, 0 none
    std::int32_t findbynameandcode(const std::string& name, const std::string& code) const;
    void invalidatecalculation() const;

private:
    friend Titemlist<Tindustries, Tindustry>;
    Tindustry newrecord() const;
    std::string shownname(std::int32_t i) const { return getfullname(i); }

    RecordReference<Tindustries> m_unit, m_stage, m_region;
};

// Created by the project object; null before start-up and after shut-down.
extern Talternatives* alternatives;
extern Tprocesses* processes;
extern Tindustries* industries;
