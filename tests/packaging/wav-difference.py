# Prints the largest difference between two 32-bit float WAV files of the
# same shape, sample by sample, after the first SKIP frames:
#   wav-difference.py A.wav B.wav [SKIP]
# Exits 1 when the files differ in channels, rate or length.
import struct, sys


def read(path):
    data = open(path, 'rb').read()
    if data[:4] != b'RIFF' or data[8:12] != b'WAVE':
        sys.exit(f"{path}: not a WAV file")
    pos, fmt, samples = 12, None, None
    while pos + 8 <= len(data):
        chunk, size = data[pos:pos + 4], struct.unpack('<I', data[pos + 4:pos + 8])[0]
        body = data[pos + 8:pos + 8 + size]
        if chunk == b'fmt ':
            tag, channels, rate = struct.unpack('<HHI', body[:8])
            bits = struct.unpack('<H', body[14:16])[0]
            if tag == 0xFFFE:
                tag = struct.unpack('<H', body[24:26])[0]
            fmt = (tag, channels, rate, bits)
        elif chunk == b'data':
            samples = body
        pos += 8 + size + (size & 1)
    if fmt is None or samples is None or fmt[0] != 3 or fmt[3] != 32:
        sys.exit(f"{path}: not 32-bit float audio")
    return fmt[1], fmt[2], struct.unpack(f'<{len(samples) // 4}f', samples[:len(samples) // 4 * 4])


a, b = read(sys.argv[1]), read(sys.argv[2])
skip = int(sys.argv[3]) if len(sys.argv) > 3 else 0
if a[:2] != b[:2] or len(a[2]) != len(b[2]):
    print(f"different shapes: {a[0]} ch {a[1]} Hz {len(a[2])} samples, {b[0]} ch {b[1]} Hz {len(b[2])} samples")
    sys.exit(1)
start = skip * a[0]
print(f"{max((abs(x - y) for x, y in zip(a[2][start:], b[2][start:])), default=0.0):.3g}")
