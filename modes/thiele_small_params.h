/*
 * Holds the inputs and results of the driver calculation as named doubles, with a table of member
 * pointers beside them that lets code walk the same fields by number. The .tsd encoder and decoder
 * go through the table, so its order, not that of the members, fixes where a value lies in a file:
 * Re is entry 30 and starts at byte 240. Swapping two entries therefore changes the file format.
 * An entry left out would still compile and leave a null member pointer at the end of the array.
 */
#pragma once
// The Thiele & Small record: 52 doubles in the order of their file.

#include <array>

struct ThieleSmallParams {
    double Fs = 0, Fc = 0, Fm = 0;
    double Qms = 0, Qmc = 0, Qes = 0, Qec = 0, Qts = 0;
    double Bl_mass = 0, Bl_box = 0;
    double Cms_mass = 0, Cms_box = 0;
    double Cas_mass = 0, Cas_box = 0;
    double Cmes = 0;
    double eta0_mass = 0, eta0_box = 0;
    double Vas_mass = 0, Vas_box = 0;
    double dBspl_mass = 0, dBspl_box = 0;
    double Mms_mass = 0, Mms_box = 0;
    double Mas_mass = 0, Mas_box = 0;
    double Mmd_mass = 0, Mmd_box = 0;
    double Lces = 0, L1k = 0, L10k = 0;
    double Re = 0, Sd = 0, Res = 0;
    double Rms_mass = 0, Rms_box = 0;
    double Rmt_mass = 0, Rmt_box = 0;
    double Ras_mass = 0, Ras_box = 0;
    double Rat_mass = 0, Rat_box = 0;
    double Zmax = 0, Zc = 0, Zmin = 0, Zavg = 0;
    // The load check takes these as grams, millimetres and litres, each from 0 to 1000, with 0
    // meaning not given.
    double delta_mass = 0, diameter = 0, box_volume = 0;
    double Sd2 = 0, Bl2_mass = 0, Bl2_box = 0;
    double Rg = 0;

    // Compares the fields as doubles, not as bits: 0 equals -0, and a record holding a NaN is
    // unequal even to its own copy.
    bool operator==(const ThieleSmallParams&) const = default;
};

using TsField = double ThieleSmallParams::*;
// Every field in file order (offset 8 x index).
inline constexpr std::array<TsField, 52> kTsFields = {
    &ThieleSmallParams::Fs,         &ThieleSmallParams::Fc,         &ThieleSmallParams::Fm,
    &ThieleSmallParams::Qms,        &ThieleSmallParams::Qmc,        &ThieleSmallParams::Qes,
    &ThieleSmallParams::Qec,        &ThieleSmallParams::Qts,        &ThieleSmallParams::Bl_mass,
    &ThieleSmallParams::Bl_box,     &ThieleSmallParams::Cms_mass,   &ThieleSmallParams::Cms_box,
    &ThieleSmallParams::Cas_mass,   &ThieleSmallParams::Cas_box,    &ThieleSmallParams::Cmes,
    &ThieleSmallParams::eta0_mass,  &ThieleSmallParams::eta0_box,   &ThieleSmallParams::Vas_mass,
    &ThieleSmallParams::Vas_box,    &ThieleSmallParams::dBspl_mass, &ThieleSmallParams::dBspl_box,
    &ThieleSmallParams::Mms_mass,   &ThieleSmallParams::Mms_box,    &ThieleSmallParams::Mas_mass,
    &ThieleSmallParams::Mas_box,    &ThieleSmallParams::Mmd_mass,   &ThieleSmallParams::Mmd_box,
    &ThieleSmallParams::Lces,       &ThieleSmallParams::L1k,        &ThieleSmallParams::L10k,
    &ThieleSmallParams::Re,         &ThieleSmallParams::Sd,         &ThieleSmallParams::Res,
    &ThieleSmallParams::Rms_mass,   &ThieleSmallParams::Rms_box,    &ThieleSmallParams::Rmt_mass,
    &ThieleSmallParams::Rmt_box,    &ThieleSmallParams::Ras_mass,   &ThieleSmallParams::Ras_box,
    &ThieleSmallParams::Rat_mass,   &ThieleSmallParams::Rat_box,    &ThieleSmallParams::Zmax,
    &ThieleSmallParams::Zc,         &ThieleSmallParams::Zmin,       &ThieleSmallParams::Zavg,
    &ThieleSmallParams::delta_mass, &ThieleSmallParams::diameter,   &ThieleSmallParams::box_volume,
    &ThieleSmallParams::Sd2,        &ThieleSmallParams::Bl2_mass,   &ThieleSmallParams::Bl2_box,
    &ThieleSmallParams::Rg,
};
