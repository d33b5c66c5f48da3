#include "dsp/effects/reverb/tank_param.h"

namespace fxreverb {

TankParam TankParam::FirstHalf(int sampleRate)
{
    return TankParam{sampleRate, 0.9995f,
                     0.022579886f, -0.7f, 0.00030880817f, 0.9f,
                     0.060481839f, 0.5f, 0.00024880815f, 0.9f,
                     0.14962535f, 0.1249958f, 0.5f,
                     {0.01186116f, 0.12187091f, 0.041262053f, 0.089815527f, 0.066866033f, 0.0062833908f,
                      0.035818689f}};
}

TankParam TankParam::SecondHalf(int sampleRate)
{
    return TankParam{sampleRate, 0.9995f,
                     0.030509727f, -0.7f, 0.00022880816f, 1.1f,
                     0.089244314f, 0.5f, 0.00029880815f, 1.1f,
                     0.14169551f, 0.10628003f, 0.5f,
                     {0.008937872f, 0.099929437f, 0.064278752f, 0.067067638f, 0.070931755f, 0.011256342f,
                      0.0040657236f}};
}

} // namespace fxreverb
