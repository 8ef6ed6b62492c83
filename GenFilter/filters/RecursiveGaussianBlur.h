#pragma once

class AbortTester;
class ProgressUpdateSink;
template <typename T>
class SingleChannelImage;

// Blurs one float plane in place with a Gaussian of sigma pixels:
// - sigma below 0.01: nothing;
// - below 0.5: a direct 5 x 5 convolution over a mirrored border;
// - from 0.5 on: the recursive third-order filter of Young and van Vliet,
//   a forward and a backward pass along every row, then every column, on
//   lines extended by their edge samples (replicateEdges) or by zeros.
//   Planes smaller than 4 x 4 are left as they are.
// The abort tester (may be null) is asked before every row or line; an
// abort throws RenderAbortException. Progress, when a sink is given, runs
// from progressFrom to progressTo. Returns 0.
int RecursiveGaussianBlur(SingleChannelImage<float>& plane, AbortTester* abort, bool replicateEdges,
                          ProgressUpdateSink* progress, double sigma, double progressFrom = 0.0,
                          double progressTo = 1.0);
