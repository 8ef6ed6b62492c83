// Engine kernels: a copy used to test launches, and the descriptor layout probe.

#ifndef GPGPU_COMPILING_FOR_HOST

// Copies the first three float samples of every pixel of the input's area.
void copyThru(GPU_GLOBAL const float* input, imgDesc inDesc, GPU_GLOBAL float* output, imgDesc outDesc, int x, int y)
{
    if (x >= inDesc.width || y >= inDesc.height) return;
    int const i = (x * inDesc.pixelStride * inDesc.bytesPerChannel + y * inDesc.rowStride * inDesc.bytesPerChannel) / 4;
    int const o = (x * outDesc.pixelStride * outDesc.bytesPerChannel + y * outDesc.rowStride * outDesc.bytesPerChannel) / 4;
    output[o] = input[i];
    output[o + 1] = input[i + 1];
    output[o + 2] = input[i + 2];
}

#ifdef GPGPU_COMPILING_FOR_OPENCL
__kernel void copyThruForTesting(__global const float* input, imgDesc inDesc, __global float* output, imgDesc outDesc)
{
    copyThru(input, inDesc, output, outDesc, get_global_id(0), get_global_id(1));
}

// Writes the size of each descriptor and the offset of every field as the
// device compiler lays them out: imgDesc (size, 17 offsets), tableDesc (size,
// 17 offsets).
__kernel void SharedDefinitionsLayout(__global int* out, uint bytes)
{
    if (get_global_id(0) != 0 || bytes < 36 * sizeof(int)) return;
    int i = 0;
    out[i++] = sizeof(imgDesc);
    out[i++] = __builtin_offsetof(imgDesc, top);
    out[i++] = __builtin_offsetof(imgDesc, left);
    out[i++] = __builtin_offsetof(imgDesc, bottom);
    out[i++] = __builtin_offsetof(imgDesc, right);
    out[i++] = __builtin_offsetof(imgDesc, width);
    out[i++] = __builtin_offsetof(imgDesc, height);
    out[i++] = __builtin_offsetof(imgDesc, rowOffset);
    out[i++] = __builtin_offsetof(imgDesc, columnOffset);
    out[i++] = __builtin_offsetof(imgDesc, dataType);
    out[i++] = __builtin_offsetof(imgDesc, maxChannelValue);
    out[i++] = __builtin_offsetof(imgDesc, bytesPerChannel);
    out[i++] = __builtin_offsetof(imgDesc, layout);
    out[i++] = __builtin_offsetof(imgDesc, channels);
    out[i++] = __builtin_offsetof(imgDesc, channelStride);
    out[i++] = __builtin_offsetof(imgDesc, pixelStride);
    out[i++] = __builtin_offsetof(imgDesc, rowStride);
    out[i++] = __builtin_offsetof(imgDesc, bufferSize);
    out[i++] = sizeof(tableDesc);
    out[i++] = __builtin_offsetof(tableDesc, dataType);
    out[i++] = __builtin_offsetof(tableDesc, bytesPerChannel);
    out[i++] = __builtin_offsetof(tableDesc, length);
    out[i++] = __builtin_offsetof(tableDesc, dimension);
    out[i++] = __builtin_offsetof(tableDesc, channels);
    out[i++] = __builtin_offsetof(tableDesc, pixelStride);
    out[i++] = __builtin_offsetof(tableDesc, rowStride);
    out[i++] = __builtin_offsetof(tableDesc, planeStride);
    out[i++] = __builtin_offsetof(tableDesc, increment);
    out[i++] = __builtin_offsetof(tableDesc, minX);
    out[i++] = __builtin_offsetof(tableDesc, minY);
    out[i++] = __builtin_offsetof(tableDesc, minZ);
    out[i++] = __builtin_offsetof(tableDesc, maxX);
    out[i++] = __builtin_offsetof(tableDesc, maxY);
    out[i++] = __builtin_offsetof(tableDesc, maxZ);
    out[i++] = __builtin_offsetof(tableDesc, blend);
    out[i++] = __builtin_offsetof(tableDesc, bufferSize);
}
#endif  // GPGPU_COMPILING_FOR_OPENCL

#endif  // !GPGPU_COMPILING_FOR_HOST
