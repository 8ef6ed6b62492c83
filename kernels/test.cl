// Small kernels for trying a device by hand; no operation launches them.

__kernel void test1(__write_only image2d_t output)
{
    int2 const p = (int2)(get_global_id(0), get_global_id(1));
    write_imageui(output, p, (uint4)((uint)sqrt((float)p.x), (uint)sqrt((float)p.y), 0, 0));
}

__kernel void fillSolidWhite(__global float* image, imgDesc desc)
{
    int const x = get_global_id(0);
    int const y = get_global_id(1);
    if (x >= desc.width || y >= desc.height) return;
    int const i = memIndexV2(y + desc.top, x + desc.left, desc);
    image[i] = 1.0f;
    image[i + 1] = 1.0f;
    image[i + 2] = 1.0f;
    image[i + 3] = 1.0f;
}

__kernel void inPlaceTest(__global float* image, imgDesc desc)
{
    int const x = get_global_id(0);
    int const y = get_global_id(1);
    if (x >= desc.width || y >= desc.height) return;
    int const i = memIndexV2(y + desc.top, x + desc.left, desc);
    image[i] = image[i] * 2.0f;
    image[i + 1] += 1.0f;
    image[i + 2] += 1.0f;
}
