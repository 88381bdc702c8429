// Pure arithmetic on single Color values: grey, 5-6-5 quantising, channel distances.
#pragma once

#include "recognition/core/RecognitionTypes.h"

namespace vesk::recognition {

Color ToGrayColor(Color color);
Color ToHighColor(Color color);
// mode 1/2/3: red/green/blue distance, 4: their sum, anything else: the red-green-blue chain.
std::int32_t ColorDifference(Color a, Color b, std::int32_t mode);
std::int32_t GetColorChannel(Color color, std::int32_t channel);   // 1 red, 2 green, 3 blue, else 0
std::int32_t ChannelSpread(Color color);
std::int32_t Brightness(Color color);

}  // namespace vesk::recognition
