#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

class ParallelTasks;

// One zlib stream coded on all the cores by libdeflate at OneShotDeflate's
// level: the input comes in pieces, each coded at once as raw deflate
// blocks; each piece's final block is then made an ordinary one and closed
// with an empty stored block (as a sync flush ends), so that the pieces join
// into one stream that any inflate reads. A piece starts with an empty
// window, which costs a few hundred bytes a piece. For streams that a file
// format wants whole, such as a TIFF strip, and that are too large to code on
// one core in the time the rest of the work takes.
//
// Several streams share the cores best when their pieces go into one run:
// addTo() puts the pieces among the tasks, and once the tasks have run,
// finish() hands the stream out in parts. A writer that goes on while they
// run hands out each piece once it is done instead (handOut()).
class PiecewiseDeflate
{
public:
    // The bytes of piece index: a pointer into the caller's data, or into
    // scratch (the calling thread's own), which the source may fill.
    using Source = std::function<const uint8_t*(size_t index, std::vector<uint8_t>& scratch)>;
    // Takes each part of the finished stream in order; false stops.
    using Sink = std::function<bool(const uint8_t* bytes, size_t size)>;

    PiecewiseDeflate(std::vector<size_t> pieceSizes, Source source);
    // done, when given, is called on the coding thread after each piece.
    void addTo(ParallelTasks& tasks, std::function<void()> done = nullptr);
    // False when a piece could not be coded or sink refused a part. Each
    // piece's memory goes once it is handed out.
    bool finish(const Sink& sink);
    // Once the tasks have run: whether every piece was coded, and the bytes
    // of the whole stream finish() will hand out.
    bool good() const;
    size_t size() const;

    size_t pieceCount() const { return sizes_.size(); }
    // Whether piece index has been coded or given up on (thread-safe).
    bool isDone(size_t index) const;
    // Hands out the parts of a piece that is done: the zlib header with the
    // first piece, the check value with the last (once every piece is done).
    // False when it could not be coded or sink refused a part. The piece's
    // memory goes.
    bool handOut(size_t index, const Sink& sink);

    // The piece sizes that cut size bytes into pieces of about pieceBytes
    // (multiples of unit, the last one taking what is left).
    static std::vector<size_t> cut(size_t size, size_t pieceBytes, size_t unit = 1);

private:
    void codePiece(size_t index);

    std::vector<size_t> sizes_;
    Source source_;
    struct Piece
    {
        std::unique_ptr<uint8_t[]> bytes;
        size_t size = 0;
    };
    std::vector<Piece> pieces_;
    std::vector<size_t> codedSizes_;
    std::vector<uint32_t> checks_;
    std::vector<char> good_;
    std::unique_ptr<std::atomic<bool>[]> done_;
};
