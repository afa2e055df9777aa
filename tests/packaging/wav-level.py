# Prints each channel's RMS level in dBFS of a WAV file (16, 24 or 32-bit
# PCM), after the first SKIP seconds:   wav-level.py FILE [SKIP]
import sys, wave, math, array
path = sys.argv[1]
skip = float(sys.argv[2]) if len(sys.argv) > 2 else 0.0
w = wave.open(path)
ch, sw, sr, n = w.getnchannels(), w.getsampwidth(), w.getframerate(), w.getnframes()
raw = w.readframes(n)
if sw == 2:
    a = array.array('h', raw); full = 32768.0
elif sw == 4:
    a = array.array('i', raw); full = 2147483648.0
elif sw == 3:
    a = array.array('i', (int.from_bytes(raw[i:i+3], 'little', signed=True) for i in range(0, len(raw), 3))); full = 8388608.0
else:
    sys.exit(f"unsupported sample width {sw}")
start = int(skip * sr) * ch
out = []
for c in range(ch):
    s = a[start + c::ch]
    if not s:
        sys.exit("no samples")
    r = math.sqrt(sum(x * x for x in s) / len(s)) / full
    out.append(f"{20 * math.log10(r) if r > 0 else -999:.2f}")
print(' '.join(out))
