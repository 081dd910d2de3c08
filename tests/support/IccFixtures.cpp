/*
 * Builds small ICC profiles in memory with Little CMS and returns them as serialized bytes.
 * iccProfileBytes picks a builder for the requested fixture, adds a description, saves the profile
 * and closes it. The gray and RGB profiles come from tone curves and primaries; the CMYK one is
 * sampled into lookup tables through temporary sRGB and Lab transforms.
 */
#include "tests/support/IccFixtures.h"

#include <lcms2.h>

#include <algorithm>
#include <stdexcept>

namespace testsupport {

namespace {

cmsHPROFILE linearGray() {
    cmsToneCurve* linear = cmsBuildGamma(nullptr, 1.0);
    cmsHPROFILE profile = cmsCreateGrayProfile(cmsD50_xyY(), linear);
    // The profile keeps its own copy of the curve, so this one must be freed here.
    cmsFreeToneCurve(linear);
    return profile;
}

cmsHPROFILE wideRgb() {
    const cmsCIExyYTRIPLE primaries = {
        {0.7347, 0.2653, 1.0}, {0.1596, 0.8404, 1.0}, {0.0366, 0.0001, 1.0}};
    cmsToneCurve* gamma = cmsBuildGamma(nullptr, 1.8);
    // The three channels share one curve, which is therefore freed only once.
    cmsToneCurve* curves[3] = {gamma, gamma, gamma};
    cmsHPROFILE profile = cmsCreateRGBProfile(cmsD50_xyY(), &primaries, curves);
    cmsFreeToneCurve(gamma);
    return profile;
}

// Device CMYK read as sRGB r = (1 - c)(1 - k) ..., and back with full black generation.
struct CmykTables {
    cmsHTRANSFORM rgbToLab;
    cmsHTRANSFORM labToRgb;
};

int cmykToLab(const cmsUInt16Number in[], cmsUInt16Number out[], void* cargo) {
    auto* t = static_cast<CmykTables*>(cargo);
    const double k = in[3] / 65535.0;
    cmsUInt16Number rgb[3];
    for (int i = 0; i < 3; ++i) {
        // Full magenta without black gives (65535, 0, 65535). Adding 0.5 makes the truncating cast
        // round to nearest.
        rgb[i] = static_cast<cmsUInt16Number>((1 - in[i] / 65535.0) * (1 - k) * 65535.0 + 0.5);
    }
    cmsDoTransform(t->rgbToLab, rgb, out, 1);
    // A sampler returns nonzero to go on; zero would stop the sampling.
    return 1;
}

int labToCmyk(const cmsUInt16Number in[], cmsUInt16Number out[], void* cargo) {
    auto* t = static_cast<CmykTables*>(cargo);
    cmsUInt16Number rgb[3];
    cmsDoTransform(t->labToRgb, in, rgb, 1);
    const double r = rgb[0] / 65535.0, g = rgb[1] / 65535.0, b = rgb[2] / 65535.0;
    // Black takes all the ink the three colours share. For rgb (0.5, 0.25, 0), k is 0.5 and cmy
    // becomes (0, 0.5, 1).
    const double k = 1 - std::max({r, g, b});
    // Pure black has k = 1; dividing by 1 instead of 0 then gives no cyan, magenta or yellow.
    const double rest = k < 1 ? 1 - k : 1;
    const double cmy[3] = {(1 - r - k) / rest, (1 - g - k) / rest, (1 - b - k) / rest};
    for (int i = 0; i < 3; ++i) {
        out[i] = static_cast<cmsUInt16Number>(std::clamp(cmy[i], 0.0, 1.0) * 65535.0 + 0.5);
    }
    out[3] = static_cast<cmsUInt16Number>(k * 65535.0 + 0.5);
    return 1;
}

// Samples the function at every grid node right away, so tables is needed only during this call.
// Four inputs use 9 points per axis (6561 nodes), three use 17 (4913). The pipeline owns the
// inserted stage, and the caller frees the pipeline.
cmsPipeline* sampledPipeline(int inputs, int outputs, cmsSAMPLER16 sampler, CmykTables& tables) {
    cmsPipeline* pipeline = cmsPipelineAlloc(nullptr, inputs, outputs);
    cmsStage* clut =
        cmsStageAllocCLut16bit(nullptr, inputs == 4 ? 9 : 17, inputs, outputs, nullptr);
    cmsStageSampleCLut16bit(clut, sampler, &tables, 0);
    cmsPipelineInsertStage(pipeline, cmsAT_END, clut);
    return pipeline;
}

cmsHPROFILE simpleCmyk() {
    cmsHPROFILE srgb = cmsCreate_sRGBProfile();
    cmsHPROFILE lab = cmsCreateLab4Profile(nullptr);
    CmykTables tables{
        cmsCreateTransform(srgb, TYPE_RGB_16, lab, TYPE_Lab_16, INTENT_RELATIVE_COLORIMETRIC, 0),
        cmsCreateTransform(lab, TYPE_Lab_16, srgb, TYPE_RGB_16, INTENT_RELATIVE_COLORIMETRIC, 0)};

    cmsHPROFILE profile = cmsCreateProfilePlaceholder(nullptr);
    cmsSetProfileVersion(profile, 2.1);
    cmsSetDeviceClass(profile, cmsSigOutputClass);
    cmsSetColorSpace(profile, cmsSigCmykData);
    cmsSetPCS(profile, cmsSigLabData);
    cmsWriteTag(profile, cmsSigMediaWhitePointTag, cmsD50_XYZ());
    // Both rendering intents get the same table. Writing a tag copies the pipeline, so each one is
    // freed straight afterwards.
    for (cmsTagSignature tag : {cmsSigAToB0Tag, cmsSigAToB1Tag}) {
        cmsPipeline* toLab = sampledPipeline(4, 3, cmykToLab, tables);
        cmsWriteTag(profile, tag, toLab);
        cmsPipelineFree(toLab);
    }
    for (cmsTagSignature tag : {cmsSigBToA0Tag, cmsSigBToA1Tag}) {
        cmsPipeline* toCmyk = sampledPipeline(3, 4, labToCmyk, tables);
        cmsWriteTag(profile, tag, toCmyk);
        cmsPipelineFree(toCmyk);
    }
    // Safe to release only now, since the samplers above call these transforms.
    cmsDeleteTransform(tables.rgbToLab);
    cmsDeleteTransform(tables.labToRgb);
    cmsCloseProfile(lab);
    cmsCloseProfile(srgb);
    return profile;
}

void describe(cmsHPROFILE profile, const char* text) {
    cmsMLU* mlu = cmsMLUalloc(nullptr, 1);
    cmsMLUsetASCII(mlu, "en", "US", text);
    cmsWriteTag(profile, cmsSigProfileDescriptionTag, mlu);
    cmsMLUfree(mlu);
}

}  // namespace

std::string iccProfileBytes(IccFixture fixture) {
    cmsHPROFILE profile = nullptr;
    switch (fixture) {
        case IccFixture::LinearGray:
            profile = linearGray();
            describe(profile, "Orlenta test linear gray");
            break;
        case IccFixture::WideRgb:
            profile = wideRgb();
            describe(profile, "Orlenta test wide RGB");
            break;
        case IccFixture::SimpleCmyk:
            profile = simpleCmyk();
            describe(profile, "Orlenta test CMYK");
            break;
    }
    cmsUInt32Number length = 0;
    // Saving to a null buffer only computes the length; the second call below fills a string of
    // that size.
    if (profile == nullptr || !cmsSaveProfileToMem(profile, nullptr, &length)) {
        throw std::runtime_error("Little CMS cannot make the test profile");
    }
    std::string bytes(length, '\0');
    cmsSaveProfileToMem(profile, bytes.data(), &length);
    cmsCloseProfile(profile);
    return bytes;
}

}  // namespace testsupport
