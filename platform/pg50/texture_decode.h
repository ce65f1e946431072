// Decoding picture files for TTexture, on the caller's thread or ahead of
// time on a worker thread. Nothing here writes debug lines or touches a
// texture: the caller says what happened, the same way for both paths.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "pg50/pixel_memory.h"

namespace PG50::detail {

// What the file system says of a file, without reading it. A file not
// written since the identity was taken has the same one, provided the file
// had settled by then (its last change a few seconds older than the clock),
// so that a write within one tick of the file system's clock cannot leave it
// looking the same.
struct TFileIdentity {
    uint64_t device = 0;
    uint64_t inode = 0;
    int64_t size = -1;
    int64_t modifiedNs = 0;
    int64_t changedNs = 0;
    bool settled = false;
};

// The file's identity now; size -1 when the file is not there.
TFileIdentity FileIdentity(const std::string& path);
// Whether the file is still the one `before` describes, told by the file
// system alone: false whenever that takes reading it (`before` not settled).
bool UnchangedSince(const TFileIdentity& before, const std::string& path);

struct TDecodedPicture {
    bool ok = false;
    // The header alone ruled the picture out: more than maxSide a side, or
    // no size read from it (the claimed size 0 x 0).
    bool refused = false;
    // Its pixels could not be allocated (the memory left is too small).
    bool outOfMemory = false;
    uint32_t claimedWidth = 0;
    uint32_t claimedHeight = 0;
    uint32_t width = 0;
    uint32_t height = 0;
    TPixels pixels;  // rows top first
    // The file's stamp read with the pixels (see FileStamp); 0 when not read.
    uint64_t stamp = 0;
    // With the stamp: the file's identity, taken before its bytes were read.
    TFileIdentity identity;
};

// Size and CRC-32 of the file's bytes, telling a changed file from the one a
// texture was decoded from; 0 when it cannot be read.
uint64_t FileStamp(const std::string& path);

// Decodes a resolved picture file into 32-bit pixels; `withStamp` reads the
// file's stamp too. Safe on any thread.
TDecodedPicture DecodePicture(const std::string& path, uint32_t maxSide, bool withStamp);

// Queues resolved files for the worker threads; files queued already are
// left as they are.
void QueuePictures(const std::vector<std::string>& paths, uint32_t maxSide);
// Answers the file of a picture's name, or empty for one not to decode.
using TResolve = std::function<std::string(const std::string&)>;
// Queues pictures by name: the worker looks each name up with `resolve`
// before it decodes anything else, and queues the files as QueuePictures
// does, so the caller's thread makes none of the lookups' file-system calls.
// Taking and counting look up on the caller the names no worker has started
// on, and wait for those under way; waiting for the worker waits for all. A
// drop forgets them. With no worker the names are looked up here.
void QueuePictureNames(std::vector<std::string> names, uint32_t maxSide, TResolve resolve);
// Takes the queued picture of `path` out of the queue: waits while a worker
// decodes it, decodes it here when no worker has started on it yet. False
// when it was not queued.
bool TakeQueuedPicture(const std::string& path, TDecodedPicture& picture);
// Forgets every queued picture not taken (not those warmed). A decode under
// way finishes on its worker and is thrown away.
void DropQueuedPictures();
// Pictures queued and not yet taken or dropped (not those warmed).
size_t QueuedPictureCount();
// Replaces the pictures decoded in case they are asked for: each of `paths`
// is decoded on the worker after every picture QueuePictures queued, and
// kept until taken (TakeQueuedPicture) or left out of a later call; once the
// warmed pixels kept reach maxBytes, the rest are not decoded. A path queued
// later by QueuePictures becomes an ordinary queued picture.
void WarmPictures(const std::vector<std::string>& paths, uint32_t maxSide, size_t maxBytes);
void DropWarmPictures();
size_t WarmPictureCount();
// Waits until the worker has nothing queued left to start or finish.
void WaitForPictureWorker();

}  // namespace PG50::detail
