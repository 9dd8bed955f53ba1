// Vertex: the engine's input vertex, as meshes (the progress ring, the building wobble) hand it
// to Graphics::DrawVertices. Twelve floats, in this order.
#pragma once

struct Vertex
{
    float x = 0.0f; // position before the context's transform
    float y = 0.0f;
    float z = 0.0f;
    // Carried along by the lists that hold vertices; nothing that draws reads them.
    float nx = 0.0f;
    float ny = 0.0f;
    float nz = 0.0f;
    float r = 1.0f; // colour, each channel normally 0..1
    float g = 1.0f;
    float b = 1.0f;
    float a = 1.0f;
    float u = 0.0f; // texture coordinates, 0..1 across the image
    float v = 0.0f;
};

static_assert(sizeof(Vertex) == 12 * sizeof(float), "meshes are lists of twelve-float records");
