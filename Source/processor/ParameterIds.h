/*
 * Holds the host-facing string IDs of all 22 parameters, the version hint they share, and the 21
 * IDs the processor listens to. ParameterLayout.cpp builds each parameter from these names.
 */
#pragma once

// The host-facing parameter IDs. They are part of every saved session and preset:
// never rename one.
namespace tessival::ParamIds
{
inline constexpr const char* attack         = "attack";
inline constexpr const char* release        = "release";
inline constexpr const char* release2       = "release2";
inline constexpr const char* asymMode       = "asymMode";
inline constexpr const char* release2Mix    = "release2Mix";
inline constexpr const char* mix            = "mix";
inline constexpr const char* outGain        = "outGain";
inline constexpr const char* chLink         = "chLink";
inline constexpr const char* lowCut         = "lowCut";
inline constexpr const char* scSource       = "scSource";
inline constexpr const char* midToSide      = "midToSide";
inline constexpr const char* scTrim         = "scTrim";
inline constexpr const char* attackDomain   = "attackDomain";
inline constexpr const char* releaseDomain  = "releaseDomain";
inline constexpr const char* rmsTime        = "rmsTime";
inline constexpr const char* rmsBlend       = "rmsBlend";
// Its choice index runs from 0 (1x) to 3 (8x). Indices 1 to 3 are the rate indices
// OversamplingPath takes, and 0 has no oversampler there.
inline constexpr const char* oversampling   = "oversampling";
inline constexpr const char* centerToSC     = "centerToSC";
inline constexpr const char* lfeToSC        = "lfeToSC";
inline constexpr const char* curveDirty     = "curveDirty";
// It cannot be automated (see GainCompEnableParameter), yet it is in listened, so changes made
// from the UI still reach the ParameterWatch callback.
inline constexpr const char* gainCompEnable = "gainCompEnable";
inline constexpr const char* bypass         = "bypass";

// Every ParameterID made by idFor in ParameterLayout.cpp carries this one version hint.
inline constexpr int versionHint = 1;

// The IDs the processor listens to, in registration order (everything but curveDirty).
inline constexpr const char* listened[] = {
    rmsTime, rmsBlend, attack, release, release2, mix, release2Mix, outGain, chLink, lowCut, scTrim,
    oversampling, centerToSC, lfeToSC, gainCompEnable, bypass, asymMode, scSource, midToSide,
    attackDomain, releaseDomain
};
} // namespace tessival::ParamIds
