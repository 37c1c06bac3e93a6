// model/categories.h: the impact-assessment side of a project: impact categories (their
// characterisation factors are rows of the category data), families (impact-assessment
// methods that select categories and weigh them) and totals (reference sets of flow totals
// for normalisation). All three start empty.
#pragma once

#include "model/itemdata.h"
#include "model/simplelists.h"

#include <cstdint>
#include <string>

struct Tcategory {
    std::string name;
    std::string code;
    std::string description;
    std::string date;
    std::string author;
    std::uint8_t locked = 0;
    std::uint8_t metaformat = 0;   // 0 none, 1 EcoSpold
    std::int32_t number = 0;       // EcoSpold data-set number; 0: the item number is used
    std::int32_t unit = 1;
    std::int32_t region = 1;
};

struct Tfamily {
    std::string name;
    std::string description;
    std::string date;
    std::string author;
    std::uint8_t locked = 0;
    std::uint8_t withoutnormalisation = 0;
    std::uint8_t withoutweighting = 0;
    std::uint8_t equalweights = 0;
    std::uint8_t noyear = 0;
    std::int32_t totalset = 0;     // total set it normalises by; 0: its own values per category
    std::int32_t unit = 1;         // unit of the weighted index
};

struct Ttotal {
    std::string name;
    std::string description;
    std::string date;
    std::string author;
    std::uint8_t locked = 0;
    std::int32_t region = 1;
};

class Tcategories final : public Tmainlist<Tcategories, Tcategory> {
public:
    static constexpr char letter = 'C';
    static constexpr const char* noun = "category";

    explicit Tcategories(ReferenceTable& references);

    using Titemlist::findnextbyinitial;
    std::string getunitname(std::int32_t i) const;
    std::string getsourceid(std::int32_t) const { return ""; }
    // As for processes: 0 when the code identifies nothing.
    std::int32_t findbynameandcode(const std::string& name, const std::string& code) const;
    void invalidatecalculation() const;

private:
    friend Titemlist<Tcategories, Tcategory>;
    Tcategory newrecord() const;
    std::string shownname(std::int32_t i) const { return getfullname(i); }

    RecordReference<Tcategories> m_unit, m_region;
};

class Tfamilies final : public Tmainlist<Tfamilies, Tfamily> {
public:
    static constexpr char letter = 'F';
    static constexpr const char* noun = "family";

    explicit Tfamilies(ReferenceTable& references);

    using Titemlist::findoradd;
    void invalidatecalculation() const;

private:
    friend Titemlist<Tfamilies, Tfamily>;
    Tfamily newrecord() const;

    RecordReference<Tfamilies> m_unit;
};

class Ttotals final : public Tmainlist<Ttotals, Ttotal> {
public:
    static constexpr char letter = 'T';
    static constexpr const char* noun = "total";

    explicit Ttotals(ReferenceTable& references);

    using Titemlist::findnextbyinitial;
    void invalidatecalculation() const;

private:
    friend Titemlist<Ttotals, Ttotal>;
    Ttotal newrecord() const;

    RecordReference<Ttotals> m_region;
};

// Created by the project object; null before start-up and after shut-down.
extern Tcategories* categories;
extern Tfamilies* families;
extern Ttotals* totals;
