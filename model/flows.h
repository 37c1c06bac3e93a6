// model/flows.h: the economic flows (goods and wastes that processes, industries and
// alternatives exchange) and the environmental flows (resources and emissions). Both lists
// start empty; their rows in the data matrices follow them through the table of bindings
// (model/itemdata.h).
#pragma once

#include "model/itemdata.h"
#include "model/metainfo.h"
#include "model/simplelists.h"
#include "numerics/numvector.h"

#include <cstdint>
#include <functional>
#include <string>

struct Teconomicflow {
    std::string name;
    std::string code;               // e.g. a CAS number; the second name in result tables
    std::uint8_t metaformat = 0;    // 0 none, 1 EcoSpold, 2 ELCD: which record counts
    MetaRecord<TFlowMetaInformation1> metainformation1;
    MetaRecord<TFlowMetaInformation2> metainformation2;
    Tsourceid sourceid;             // the data set the flow came from
    std::uint8_t kind = 0;          // 0 good, 1 waste
    std::int32_t unit = 1;
    std::uint8_t cutoff = 1;        // 0 cut off by the user, 1 in the system, 2 cut off automatically
    std::int32_t klass = 1;
    std::int32_t region = 1;
    float price = 0;                // per unit of the flow, in the project's cost unit
    std::uint8_t infra = 0;         // 1: an infrastructure (capital) good
    Tnumvector attributevalues;     // element i: the value of attribute i
};

struct Tenvironmentalflow {
    std::string name;
    std::string code;               // a CAS number or a chemical formula
    std::uint8_t metaformat = 0;
    MetaRecord<TFlowMetaInformation1> metainformation1;
    MetaRecord<TFlowMetaInformation2> metainformation2;
    Tsourceid sourceid;
    std::int32_t compartment = 1;
    std::int32_t region = 1;
    std::int32_t unit = 1;
    float price = 0;
    Tnumvector attributevalues;
};

// What the flow editor shows and, after OK, gives back. Positions are combo positions (item
// k at k - 1, the list's count for the new-item entry, -1 none).
struct EditFlowFields {
    char kind = 'G';                 // 'G' economic, 'E' environmental
    std::int32_t flow = 0;
    bool isnew = false;
    std::string focus;               // the field that gets the focus ("attributes": that dialog first)
    std::string name;
    std::string kindtext;            // "good" or "waste"
    std::int32_t klassposition = -1;
    std::int32_t unitposition = -1;
    std::int32_t regionposition = -1;
    std::int32_t compartmentposition = -1;
    std::string code;
    std::uint8_t cutoffstate = 1;    // 0 checked, 1 unchecked, 2 grayed
    bool infra = false;
    std::string price;
};
// The flow editor: true on OK. Installed by the editors' windows; until then only the name is
// asked in a plain prompt.
using EditFlowDialog = std::function<bool(EditFlowFields& fields)>;
void seteditflowdialog(EditFlowDialog dialog);

// The change-unit dialog: conversion (default "1") read as a number after OK.
struct ChangeUnitFields {
    std::string oldunit;           // display names
    std::string newunit;
    std::string oldconversion;     // "1 " + old unit name + " ="
    std::string newconversion;     // the new unit's name
    std::string conversion = "1";
};
// Installed by the editors' windows; until then a plain prompt for a positive number.
using ChangeUnitDialog = std::function<bool(ChangeUnitFields& fields)>;
void setchangeunitdialog(ChangeUnitDialog dialog);
// The change-unit dialog from unit `oldunit` to `newunit` (items of the unit list): the factor
// (1 old unit = factor new units), or 0 when the user cancels and keeps the numbers as they are.
// EConvertError for a factor that is not a positive number.
long double askunitconversion(std::int32_t oldunit, std::int32_t newunit);

class Teconomicflows final : public Tmainlist<Teconomicflows, Teconomicflow> {
public:
    static constexpr char letter = 'G';
    static constexpr const char* noun = "economic flow";

    explicit Teconomicflows(ReferenceTable& references);

    // "[G" + i + "]" for a good, "[W" + i + "]" for a waste (also for numbers that name none).
    std::string getlabel(std::int32_t i) const;
    void getlabelrecord(std::int32_t i, Titemlabel& label) const;
    // Long: "good" for 0, "waste" otherwise; short: "G" or "W".
    static std::string getkindtext(std::uint8_t kind, bool longtext);
    // "manual" (0), "auto" (2), "-" otherwise.
    static std::string getcutofftext(std::uint8_t state);
    std::string getunitname(std::int32_t i) const;
    // The source id as text: its number, "-" or its GUID.
    std::string getsourceid(std::int32_t i) const;
    void invalidatecalculation() const;
    // The flow editor on flow i. All input is checked before anything is stored: a price or
    // conversion factor that is not a number raises EConvertError and leaves the flow as it
    // was. A unit change converts everything kept per unit of the flow by the factor given
    // (convert_economic_flow_unit). On OK the calculation is invalidated and the project marked
    // modified. Returns whether it closed with OK.
    bool edititem(std::int32_t i, bool isnew, const std::string& field);
    // A waste becomes a good: kind, the price's sign, prefix + name + suffix, and its entries
    // in the process, industry and alternative tables and the exchange rates that name it
    // reversed. A good is left alone.
    void convertwastetogood(std::int32_t i, const std::string& prefix, const std::string& suffix);

    // Meta-information of flow i. `newmetainformation` sets the format (0 none, 1 EcoSpold,
    // 2 ELCD; others raise ERangeError) and gives the flow a new record of it; a record of the
    // other format stays. `disposemetainformation` frees the current format's record and sets
    // the format to 0. `fillmetainformation` writes the flow into its current record, and
    // `takemetainformation` reads an EcoSpold record back (class, region and unit by name,
    // added when new; an infrastructure text that is no boolean raises EConvertError and
    // changes nothing); without a current record both do nothing.
    void newmetainformation(std::int32_t i, std::uint8_t format);
    // The ELCD record an import read becomes the flow's, format 2, with no new record (and no
    // new UUID) made first only to be written over.
    void newmetainformation(std::int32_t i, TFlowMetaInformation2 record);
    void disposemetainformation(std::int32_t i);
    void fillmetainformation(std::int32_t i);
    void takemetainformation(std::int32_t i);

private:
    friend Titemlist<Teconomicflows, Teconomicflow>;
    Teconomicflow newrecord() const;
    std::string shownname(std::int32_t i) const { return getfullname(i); }

    RecordReference<Teconomicflows> m_unit, m_klass, m_region;
    RecordVectorReference<Teconomicflows, Teconomicflow, Tnumvector> m_attributes;
};

class Tenvironmentalflows final : public Tmainlist<Tenvironmentalflows, Tenvironmentalflow> {
public:
    static constexpr char letter = 'E';
    static constexpr const char* noun = "environmental flow";

    explicit Tenvironmentalflows(ReferenceTable& references);

    using Titemlist::findnextbyinitial;
    void getlabelrecord(std::int32_t i, Titemlabel& label) const;
    // The region's and the compartment's names (each left out when it is item 1), joined by
    // ", " when both are there.
    std::string getregiontext(std::int32_t i) const;
    std::string getunitname(std::int32_t i) const;
    std::string getsourceid(std::int32_t i) const;
    void invalidatecalculation() const;
    // As for economic flows; a unit change converts interventions and totals by the factor,
    // characterisation factors, price and attribute values by its inverse.
    bool edititem(std::int32_t i, bool isnew, const std::string& field);

    // As for economic flows, with the compartment in place of the class and no
    // infrastructure flag.
    void newmetainformation(std::int32_t i, std::uint8_t format);
    void newmetainformation(std::int32_t i, TFlowMetaInformation2 record);
    void disposemetainformation(std::int32_t i);
    void fillmetainformation(std::int32_t i);
    void takemetainformation(std::int32_t i);

private:
    friend Titemlist<Tenvironmentalflows, Tenvironmentalflow>;
    Tenvironmentalflow newrecord() const;
    std::string shownname(std::int32_t i) const { return getfullname(i); }

    RecordReference<Tenvironmentalflows> m_unit, m_compartment, m_region;
    RecordVectorReference<Tenvironmentalflows, Tenvironmentalflow, Tnumvector> m_attributes;
};

// Everything kept per unit of economic flow e, once 1 old unit is `factor` new units (a change
// of unit, monetarizing at its price, -1 when a waste becomes a good): its entries in processes,
// industries and alternatives times the factor (spreads as every scaled entry takes them); the
// exchange rates of the substitutions that replace e divided by it, and of those in which e is
// the equivalent flow multiplied by it; its price divided by it; its attribute values divided by
// the factor's magnitude (a property per unit keeps its sign). Invalidates nothing.
void convert_economic_flow_unit(std::int32_t e, long double factor);
// The same for environmental flow g: its entries in processes, industries and totals times the
// factor, its characterisation factors, price and attribute values per new unit.
void convert_environmental_flow_unit(std::int32_t g, long double factor);

// Created by the project object; null before start-up and after shut-down.
extern Teconomicflows* economicflows;
extern Tenvironmentalflows* environmentalflows;
