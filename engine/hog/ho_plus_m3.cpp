#include "hog/ho_plus_m3.h"

#include "core/not_built_yet.h"

void cHoPlusM3::Reset() {
    HOE_NOT_BUILT_YET("cHoPlusM3::Reset");
}

void cHoPlusM3::Step(float) {
    HOE_NOT_BUILT_YET("cHoPlusM3::Step");
}

void cHoPlusM3::SetLevelRate(int, float) {
    HOE_NOT_BUILT_YET("cHoPlusM3::SetLevelRate");
}

int cHoPlusM3::LayersSweptAtBuild() {
    HOE_NOT_BUILT_YET("cHoPlusM3::LayersSweptAtBuild");
    return 0;
}

int cHoPlusM3::LayersSweptSinceVisit() {
    HOE_NOT_BUILT_YET("cHoPlusM3::LayersSweptSinceVisit");
    return 0;
}

void cHoPlusM3::BankSweptLayers(int) {
    HOE_NOT_BUILT_YET("cHoPlusM3::BankSweptLayers");
}

cHoPlusM3& GetHoPlusM3() {
    static cHoPlusM3 record;
    return record;
}
