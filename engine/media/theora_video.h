// cTheoraVideo: plays one Ogg/Theora file into a texture, without sound. The
// video graphics own one or two (a colour stream and an optional stream that
// supplies alpha); the splash screen owns one.
//
// The file is read in blocks through PG50::TFile, demultiplexed with libogg
// and decoded with libtheora's legacy theora_* interface. Only the first
// Theora stream is played; pages of every other stream (sound included) are
// dropped. Time is kept by the owner's calls to Advance; a due picture reaches
// a texture only when the owner converts it (DecodeToTexture and friends).
//
// Once a picture of a playing stream has been converted, the next one is
// decoded ahead on a worker thread shared by all videos; the Advance that
// makes it due takes it (waiting for it if need be), so the owner's thread
// decodes only the frames a step skips over, the first after an open and
// those of streams it does not convert. The stream's state is the same as if
// the owner's thread had decoded it.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "media/yuv_picture.h"
#include "pg50/file.h"
#include "pg50/texture.h"

class cTheoraVideo {
public:
    cTheoraVideo();
    ~cTheoraVideo();
    cTheoraVideo(const cTheoraVideo&) = delete;
    cTheoraVideo& operator=(const cTheoraVideo&) = delete;

    // Plays "assets/" + name from its start. With loop set the stream starts
    // again at its end: loopsCount k > 0 plays it k times in all, 0 once, a
    // negative count without end. False (and nothing plays) when the file is
    // missing, holds no Theora stream, ends inside its headers, or gives a
    // frame rate with a zero part, a chroma layout other than 4:2:0 or frames
    // no texture holds; GetRefusal then tells why.
    bool Open(const std::string& name, bool loop, int32_t loopsCount);
    // Why the last Open failed, for the owner's debug line; empty after one
    // that succeeded.
    const std::string& GetRefusal() const { return m_refusal; }
    // Frees the decoder and closes the file; the playing flag stays as it was.
    void Close();
    bool IsOpen() const { return m_file.IsOpen(); }
    // Playing and open: false once a stream has ended without starting again.
    bool IsPlaying() const { return playing && m_file.IsOpen(); }

    // Moves the clock by dt seconds and decodes every frame that became due;
    // true when at least one was. Nothing while paused, ended or closed. A
    // step that passes the end of a looping stream skips whole passes, so a
    // huge step costs at most about two passes of decoding.
    bool Advance(float dt);

    // Converts the current picture into the texture: with replaceAlpha, opaque
    // (DecodeFrame) or with alpha from alphaVideo (DecodeFrameWithAlphaVideo);
    // without, the colour only (DecodeFrameKeepAlpha). Nothing while closed.
    void DecodeToTexture(const PG50::TTextureRef& texture, bool replaceAlpha, cTheoraVideo* alphaVideo);
    // The conversions. Each writes nothing when the picture cannot be had,
    // the texture cannot be locked or the region is refused (yuv_picture.h);
    // every one stays inside the texture and the decoded planes.
    void DecodeFrame(const PG50::TTextureRef& texture);
    void DecodeFrameWithAlphaVideo(const PG50::TTextureRef& texture, cTheoraVideo& alphaVideo);
    void DecodeFrameKeepAlpha(const PG50::TTextureRef& texture);
    // The picture's blue value into the alpha byte of each texel; the colour
    // stays.
    void DecodeFrameToAlpha(const PG50::TTextureRef& texture);

    // The current picture as planes; false when nothing can be had (closed,
    // no frame decoded yet, or the decoder refuses).
    bool GetPicture(stYuvPicture& picture);

    // Packets the calling thread has handed to the decoder so far (a test
    // sees what was decoded ahead).
    static uint64_t GetPacketsDecodedOnThisThread();

    // Written by the owner only: while set, Advance does nothing.
    bool paused = false;
    // Set by a successful Open, cleared when the stream ends for good.
    bool playing = false;
    // Seconds gathered toward the next due frame.
    float clock = 0.0f;
    // The stream time of the last new frame (the end of its display time);
    // owners read it as the playback position. 0 after Open.
    float frameTime = 0.0f;
    // Seconds per frame, from the stream's frame rate.
    float frameDuration = 0.0f;
    // The picture size; 0 until an Open succeeds.
    int32_t width = 0;
    int32_t height = 0;

    // The frame index of the last packet that counted as new, and the one
    // before it; -1 after Open.
    int32_t GetCurrentFrame() const { return m_currentFrame; }
    int32_t GetPreviousFrame() const { return m_previousFrame; }
    // How many more times the stream may end before it stops; negative:
    // without end.
    int32_t GetLoopsLeft() const { return m_loopsLeft; }
    bool IsLooping() const { return m_loop; }
    // The summed size of the three header packets: where a rewind starts.
    int32_t GetHeaderBytes() const { return m_headerBytes; }

private:
    struct stDecoder;
    struct stAhead;
    // What decoding moves: the frames, the loops and passes, the end.
    struct stPosition {
        float frameTime = 0.0f;
        bool playing = false;
        int32_t loopsLeft = -1;
        int32_t currentFrame = -1;
        int32_t previousFrame = -1;
        int64_t passFrames = 0;
        int64_t passLength = 0;
    };
    stPosition GetPosition() const;
    void SetPosition(const stPosition& position);

    // Both false with m_refusal set.
    bool InitDecoder();
    bool ReadHeaders();
    // Adds up to one block of the file to the sync buffer; the bytes read.
    long ReadBlock();
    // The next page into m_decoder's page: the bytes consumed, -1 at the end
    // of the file.
    long ReadPage();
    void QueuePage();
    // One packet out of the stream: 1 with a frame (index, time), 0 when the
    // stream holds no packet, -1 on a gap or a frame without time.
    int DecodePacket(int32_t& frame, double& time);
    // Decodes up to the next new frame; true when one is ready. rewound tells
    // that the stream reached its end and started again. Takes the frame
    // decoded ahead when there is one.
    bool NextFrame(bool& rewound);
    // NextFrame's decoding, on the position given: the only part that runs
    // on the worker, which then holds the decoder and the file alone.
    bool StepFrame(stPosition& position, bool& rewound);
    bool Rewind(stPosition& position);
    // The decoder's current picture (GetPicture without the frame ahead).
    bool GetDecodedPicture(stYuvPicture& picture);
    // Hands the next frame to the worker, when the stream plays on.
    void StartAhead();
    void Reset();

    std::unique_ptr<stDecoder> m_decoder;
    std::unique_ptr<stAhead> m_ahead;
    bool m_loop = false;
    PG50::TFile m_file;
    int32_t m_loopsLeft = -1;
    int32_t m_currentFrame = -1;
    int32_t m_previousFrame = -1;
    int32_t m_headerBytes = 0;
    // New frames counted since the open or the last rewind (one pass).
    int64_t m_passFrames = 0;
    // Frames of the pass that ended at the last rewind; 0 until one ended.
    int64_t m_passLength = 0;
    std::string m_refusal;
};
