// A decoded 4:2:0 picture and its conversion into 32-bit texels (0xAARRGGBB).
//
// The colours are the studio-range BT.601 ones in 8.8 fixed point, from five
// process-wide tables and a clamp table built once (BuildYuvTables): per
// pixel one luma lookup and three clamp lookups, the chroma terms once per
// 2 x 2 block. Each pixel takes the chroma sample of the frame's 2 x 2 block
// it lies in (frame coordinates, not the picture's: a picture at an odd
// offset starts inside a block). Studio black (16, 128, 128) gives 0, 0, 0;
// studio white (235) gives 254, not 255.
#pragma once

#include <cstdint>

struct stYuvPicture {
    // The planes, top row first. Strides may be negative (a decoder that keeps
    // its frames bottom-up hands the top row with a negative stride).
    const uint8_t* y = nullptr;
    const uint8_t* u = nullptr;
    const uint8_t* v = nullptr;
    int32_t yStride = 0;
    int32_t uvStride = 0;
    // The decoded frame: the luma plane's size and the chroma planes' size.
    int32_t frameWidth = 0;
    int32_t frameHeight = 0;
    int32_t uvWidth = 0;
    int32_t uvHeight = 0;
    // The picture inside the frame, from the top-left.
    int32_t offsetX = 0;
    int32_t offsetY = 0;
    int32_t pictureWidth = 0;
    int32_t pictureHeight = 0;
};

// What a conversion writes into each texel.
enum class EYuvWrite {
    kOpaque,         // colour, alpha 255
    kKeepAlpha,      // colour; the alpha byte stays
    kAlphaFromVideo, // colour; alpha = the alpha picture's blue value
    kAlphaOnly,      // alpha = the picture's blue value; the colour stays
};

// Builds the tables when they do not exist yet.
void BuildYuvTables();

// The colour of one sample as 0x00RRGGBB, through the tables.
uint32_t YuvToRgb(uint8_t y, uint8_t u, uint8_t v);

// Converts the picture into texels (pitch in 32-bit units, the texture's
// width and height given). The region is the picture clipped to the decoded
// frame and the texture (kAlphaOnly: the texture and the frame from the
// offset). kOpaque and kKeepAlpha convert a last odd row or column on its
// own; kAlphaFromVideo and kAlphaOnly refuse a region of odd width or height,
// and kAlphaFromVideo refuses an alpha picture whose decoded frame differs
// in size or which cannot supply the region. False when refused: nothing is
// written then.
bool ConvertYuvPicture(const stYuvPicture& picture, const stYuvPicture* alpha, EYuvWrite write, uint32_t* texels,
                       uint32_t pitch, int32_t textureWidth, int32_t textureHeight);
