// Format conversions. The RGB to RGBA converter is declared for callers that
// name it; it writes nothing.

#ifndef GPGPU_COMPILING_FOR_HOST
#ifdef GPGPU_COMPILING_FOR_OPENCL
__kernel void RGBToRGBA(__global const ushort* input, imgDesc inDesc, __global ushort* output, imgDesc outDesc)
{
}
#endif
#endif
