/*
 * Fills each half's record with the plate's fixed times in seconds and its coefficients. The
 * sample rate is only stored; the half built from the record converts the times to samples.
 */
#include "dsp/effects/reverb/tank_param.h"

namespace fxreverb {

TankParam TankParam::FirstHalf(int sampleRate)
{
    return TankParam{
        .sampleRate = sampleRate,
        .dampingA = 0.9995f,
        .ap1Delay = 0.022579886f,
        .ap1Coeff = -0.7f,
        .ap1Excursion = 0.00030880817f,
        .ap1LfoHz = 0.9f,
        .ap2Delay = 0.060481839f,
        .ap2Coeff = 0.5f,
        .ap2Excursion = 0.00024880815f,
        .ap2LfoHz = 0.9f,
        .delay1 = 0.14962535f,
        .delay2 = 0.1249958f,
        .decay = 0.5f,
        .taps = {0.01186116f, 0.12187091f, 0.041262053f, 0.089815527f, 0.066866033f, 0.0062833908f, 0.035818689f}};
}

TankParam TankParam::SecondHalf(int sampleRate)
{
    return TankParam{
        .sampleRate = sampleRate,
        .dampingA = 0.9995f,
        .ap1Delay = 0.030509727f,
        .ap1Coeff = -0.7f,
        .ap1Excursion = 0.00022880816f,
        .ap1LfoHz = 1.1f,
        .ap2Delay = 0.089244314f,
        .ap2Coeff = 0.5f,
        .ap2Excursion = 0.00029880815f,
        .ap2LfoHz = 1.1f,
        .delay1 = 0.14169551f,
        .delay2 = 0.10628003f,
        .decay = 0.5f,
        .taps = {0.008937872f, 0.099929437f, 0.064278752f, 0.067067638f, 0.070931755f, 0.011256342f, 0.0040657236f}};
}

} // namespace fxreverb
