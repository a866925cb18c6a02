/*
 * Stores what a scene submits instead of drawing it, so a test can inspect the frame afterwards.
 * Beginning a frame empties the batch list, a submission appends one batch, and the queries walk
 * that list in submission order.
 */
#include "support/RecordingRenderer.h"

namespace testsupport {

void RecordingRenderer::beginFrame(const engine::Color4B& clearColor)
{
    batches_.clear();
    clearColor_ = clearColor;
    ++framesBegun_;
    resetFrameStats();
}

void RecordingRenderer::submit(const engine::Texture* texture, const std::vector<engine::Vertex>& triangles,
                               engine::BlendMode blend)
{
    // The vertices are copied, so the caller may reuse its vector; a null texture is recorded with
    // id 0.
    batches_.push_back(Batch{texture, texture != nullptr ? texture->getId() : 0u, blend, triangles});
}

std::vector<engine::Vertex> RecordingRenderer::allVertices() const
{
    std::vector<engine::Vertex> all;
    for (const Batch& batch : batches_) {
        all.insert(all.end(), batch.vertices.begin(), batch.vertices.end());
    }
    return all;
}

size_t RecordingRenderer::triangleCount() const
{
    size_t count = 0;
    for (const Batch& batch : batches_) {
        // Rounds down per batch: batches of 7 and 5 vertices count as 2 + 1 triangles, not 4.
        count += batch.vertices.size() / 3;
    }
    return count;
}

std::vector<const engine::Texture*> RecordingRenderer::textures() const
{
    std::vector<const engine::Texture*> result;
    for (const Batch& batch : batches_) {
        result.push_back(batch.texture);
    }
    return result;
}

} // namespace testsupport
