/*
 * Runs sample renderer names through RasterisesOnCpu and checks that software rasterisers are told
 * from GPU drivers.
 */
#include <gtest/gtest.h>

#include "platform/sdl/RendererChoice.h"

namespace mj {
namespace {

TEST(RendererChoice, DriversThatDrawOnTheCpuAreToldFromRealGpus) {
    struct Case {
        const char* renderer;
        bool cpu;
    };
    // The AMD name holds "LLVM" too, so matching that word alone would take a GPU for llvmpipe.
    const Case cases[] = {
        {"llvmpipe (LLVM 15.0.6, 256 bits)", true},
        {"softpipe", true},
        {"Mesa X11 Software Rasterizer", true},  // swrast's own name
        {"swrast", true},
        {"Google SwiftShader", true},
        {"Mesa Intel(R) UHD Graphics 620 (KBL GT2)", false},
        {"AMD Radeon RX 6600 (navi23, LLVM 15.0.7, DRM 3.49, 6.1.0-18-amd64)", false},
        {"NVIDIA GeForce GTX 1060 6GB/PCIe/SSE2", false},
        {"", false},
    };
    // A mismatch does not end the loop; the streamed name tells which row failed.
    for (const Case& c : cases) EXPECT_EQ(RasterisesOnCpu(c.renderer), c.cpu) << c.renderer;
}

}  // namespace
}  // namespace mj
