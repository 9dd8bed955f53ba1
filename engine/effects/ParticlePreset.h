// Ruv::ParticlePreset: the settings of one particle effect, as stored whole in a ".psi" file of
// 128 bytes (little-endian, 32-bit IEEE floats). Times are seconds, angles radians, distances
// pixels of the drawing space, colour channels 0..1. A variation v in 0..1 widens a birth value b
// towards its death value d: the particle's birth value is drawn between b and b + (d - b) v.
#pragma once

#include "engine/core/Color.h"

#include <cstddef>
#include <cstdint>

namespace Ruv
{

// The size of a preset file; longer files are read up to here.
inline constexpr std::size_t kParticlePresetSize = 128;
// The blend code of the sprite word that draws a system additively; every other code is normal.
inline constexpr int kParticleBlendAdditive = 4;
// A system lifetime of exactly this emits without end.
inline constexpr float kParticleLifetimeForever = -1.0f;

struct ParticlePreset
{
    // Bits 0-7: the cell of the particle image, a signed 8-bit value; bits 8-15 unused;
    // bits 16-31: the blend code.
    std::uint32_t sprite = 0;
    std::int32_t emission = 0; // particles per second
    float lifetime = 0.0f;     // of the system; kParticleLifetimeForever for no end
    float particleLifeMin = 0.0f;
    float particleLifeMax = 0.0f;
    float direction = 0.0f; // 0 = up, growing clockwise on the screen
    float spread = 0.0f;    // width of the angle range centred on the direction
    bool relative = false;  // the direction is measured from the emitter's backward movement
    float speedMin = 0.0f;
    float speedMax = 0.0f;
    float gravityMin = 0.0f; // added to the vertical velocity; positive is down
    float gravityMax = 0.0f;
    float radialAccelMin = 0.0f; // away from the emitter
    float radialAccelMax = 0.0f;
    float tangentialAccelMin = 0.0f; // positive is clockwise around the emitter
    float tangentialAccelMax = 0.0f;
    float sizeStart = 0.0f; // scale of the cell; 1 is its own pixel size
    float sizeEnd = 0.0f;
    float sizeVar = 0.0f;
    float spinStart = 0.0f; // radians per second
    float spinEnd = 0.0f;
    float spinVar = 0.0f;
    Color colorStart;
    Color colorEnd;
    float colorVar = 0.0f; // red, green and blue
    float alphaVar = 0.0f;

    // The cell index of the sprite word, as a signed 8-bit value.
    int CellIndex() const { return static_cast<std::int8_t>(sprite & 0xFFu); }
    int BlendCode() const { return static_cast<int>(sprite >> 16); }
    // Sets the cell (its low 8 bits) and the blend code, clearing the unused bits.
    void SetSprite(int cell, int blendCode);

    // Reads the record field by field from a file's bytes. False, and the record left as it
    // was, when fewer than kParticlePresetSize bytes are given; bytes past the record are
    // ignored.
    bool Read(const std::uint8_t* data, std::size_t size);
    // Writes the record as the file holds it, the unused bytes zero.
    void Write(std::uint8_t (&out)[kParticlePresetSize]) const;

    bool operator==(const ParticlePreset&) const = default;
};

} // namespace Ruv
