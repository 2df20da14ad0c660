// Terminal input to the codes the PC keyboard gave: a plain code, or 0 followed by a PC scan
// code for an extended key.
#pragma once

#include <cstddef>
#include <deque>
#include <string>

namespace console {

class KeyDecoder {
public:
    KeyDecoder();

    void feed(const unsigned char* data, std::size_t size);
    // The next code, or -1 when no whole key has come in yet.
    int next();
    // The bytes so far may still be the start of a longer sequence: the caller waits a short
    // while for more and then calls flush_pending().
    bool waiting() const { return !pending_.empty(); }
    // No more bytes came: what is pending is taken as it stands (a lone ESC is 27).
    void flush_pending();

private:
    void decode();

    std::string pending_;
    std::deque<int> codes_;
};

}  // namespace console
