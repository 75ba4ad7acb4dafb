#pragma once

// How much of a long value the result views show: text values (memo) below
// maxText characters and binary values below maxBinary bytes are shown, larger
// ones as a placeholder. Both limits are exclusive.
struct DisplayLimits
{
    int maxText = 255;
    int maxBinary = 255;
};
