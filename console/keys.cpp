#include "keys.h"

namespace console {

KeyDecoder::KeyDecoder() = default;

void KeyDecoder::feed(const unsigned char* data, std::size_t size) {
    pending_.append(reinterpret_cast<const char*>(data), size);
    decode();
}

int KeyDecoder::next() {
    if (codes_.empty()) return -1;
    int c = codes_.front();
    codes_.pop_front();
    return c;
}

void KeyDecoder::decode() {
    while (!pending_.empty()) {
        auto b = static_cast<unsigned char>(pending_[0]);
        if (b != 27) {
            codes_.push_back(b == 127 ? 8 : b);
            pending_.erase(0, 1);
            continue;
        }
        if (pending_.size() < 2) return;  // ESC alone, or the start of a sequence
        // A sequence: swallow it up to its final byte.
        std::size_t i = 1;
        if (pending_[1] == '[' || pending_[1] == 'O') {
            i = 2;
            while (i < pending_.size() && !(pending_[i] >= 0x40 && pending_[i] <= 0x7E && i > 1)) ++i;
            if (i >= pending_.size()) return;
        }
        pending_.erase(0, i + 1);
    }
}

void KeyDecoder::flush_pending() {
    if (pending_ == "\x1b") codes_.push_back(27);
    pending_.clear();
}

}  // namespace console
