// Helpers of the engine drawing tests: a destination that records the triangle batches it is
// handed, the frame set up as the game's screens do it, and golden pictures kept as PNG files.
#pragma once

#include "engine/core/Matrix.h"
#include "engine/render/Graphics.h"
#include "graphics/draw/Graphics.h"
#include "graphics/draw/TriVertex.h"
#include "graphics/imagefiles/Image.h"
#include "graphics/imagefiles/ImageLib.h"
#include "graphics/images/Image.h"
#include "graphics/images/MemoryImage.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace Testing
{

// One call of the destination's triangle operation.
struct TriangleBatch
{
    Vesk::Image* texture = nullptr;
    std::vector<Vesk::TriVertex> vertices;
    int drawMode = 0;
    int textureFilter = 0;
    int colorOp = 0;
};

// A destination of 800 x 600 that keeps every batch instead of drawing it.
class BatchRecorder : public Vesk::Image
{
public:
    BatchRecorder()
    {
        mWidth = 800;
        mHeight = 600;
    }

    void BlitTriangles(Vesk::Image* texture, const Vesk::TriVertex* vertices, int triangleCount,
                       const Vesk::Rect<int>&, const Vesk::Color&, int drawMode, float, float,
                       int textureFilter, int colorOp) override
    {
        TriangleBatch batch;
        batch.texture = texture;
        batch.vertices.assign(vertices, vertices + 3 * triangleCount);
        batch.drawMode = drawMode;
        batch.textureFilter = textureFilter;
        batch.colorOp = colorOp;
        batches.push_back(std::move(batch));
    }

    int Triangles(std::size_t index) const { return static_cast<int>(batches.at(index).vertices.size() / 3); }

    std::vector<TriangleBatch> batches;
};

// The projection of the game's screens: game coordinates are screen pixels, y downwards.
inline Matrix ScreenProjection()
{
    return Matrix::Orthographic(800.0f, -600.0f, 1.0f, 100.0f) * Matrix::Translation(-1.0f, 1.0f, 0.0f);
}

// Starts a frame on the framework context as a screen does.
inline void BeginScreenFrame(Graphics& g, Vesk::Graphics* frame)
{
    g.frameworkContext = frame;
    g.BeginDraw();
    g.SetTransform(Matrix::Identity);
    g.SetViewTransform(Matrix::Identity);
    g.SetProjection(ScreenProjection());
    g.currentColor = Color::White;
}

// Draws onto a memory image of the size filled with the background colour, in a screen frame
// of the engine context, and returns its pixels.
template <class Draw>
std::vector<std::uint32_t> DrawPicture(int width, int height, std::uint32_t background, Draw draw)
{
    Vesk::MemoryImage target(nullptr);
    std::vector<std::uint32_t> pixels(static_cast<std::size_t>(width) * height, background);
    target.SetBits(pixels.data(), width, height);
    {
        Vesk::Graphics frame(&target);
        Graphics g(nullptr);
        BeginScreenFrame(g, &frame);
        draw(g);
        g.EndDraw();
    }
    return std::vector<std::uint32_t>(target.GetBits(), target.GetBits() + width * height);
}

// Compares the pixels with the golden PNG of that name in the folder. With HM_UPDATE_GOLDEN set
// the picture is written as the new golden instead: goldens change only on purpose.
inline void ExpectGolden(const std::string& folder, const std::string& name, int width, int height,
                         const std::vector<std::uint32_t>& pixels)
{
    std::filesystem::path file = std::filesystem::path(folder) / (name + ".png");
    const char* update = std::getenv("HM_UPDATE_GOLDEN");
    if (update != nullptr && *update != '\0')
    {
        ImageLib::Image picture;
        ASSERT_TRUE(picture.Create(width, height));
        std::copy(pixels.begin(), pixels.end(), picture.GetBits());
        std::filesystem::create_directories(file.parent_path());
        ASSERT_TRUE(ImageLib::SavePng(file.string(), picture)) << file;
        return;
    }
    std::unique_ptr<ImageLib::Image> golden = ImageLib::LoadImageByName(file.string(), false);
    ASSERT_NE(golden, nullptr) << "missing golden " << file << " (HM_UPDATE_GOLDEN=1 writes it)";
    ASSERT_EQ(golden->GetWidth(), width) << file;
    ASSERT_EQ(golden->GetHeight(), height) << file;
    int differing = 0;
    for (int i = 0; i < width * height; ++i)
    {
        if (golden->GetBits()[i] != pixels[static_cast<std::size_t>(i)])
        {
            if (differing < 5)
            {
                ADD_FAILURE() << name << ": pixel (" << i % width << ", " << i / width << ") is " << std::hex
                              << pixels[static_cast<std::size_t>(i)] << ", golden " << golden->GetBits()[i];
            }
            ++differing;
        }
    }
    EXPECT_EQ(differing, 0) << name;
}

} // namespace Testing
