/*
 * Runs the cipher step described by a job, using only its key, counter and length, then wipes the
 * key; a job therefore runs only once.
 */
#include "wireguard/crypto.h"
#include "wireguard/engine.h"
#include "wireguard/protocol.h"

namespace ostrel::wg {

CryptoJob::~CryptoJob() { wipe_bytes(key); }

void run_crypto_job(CryptoJob& job, std::span<const std::uint8_t> datagram, std::span<std::uint8_t> out) {
    switch (job.kind) {
        case CryptoJob::Kind::None: return;
        // With length 48, the plaintext at out[16, 64) is overwritten by ciphertext and the tag
        // lands at out[64, 80).
        case CryptoJob::Kind::Seal:
            aead_encrypt(job.key, job.counter, out.subspan(transport::kPacket, job.length), {},
                         out.subspan(transport::kPacket, job.length + kTagSize));
            break;
        case CryptoJob::Kind::Open:
            job.authentic = aead_decrypt(job.key, job.counter, datagram.subspan(transport::kPacket, job.length), {},
                                         out.first(job.length - kTagSize));
            break;
    }
    wipe_bytes(job.key);
}

}  // namespace ostrel::wg
