#!/bin/busybox sh
# The first process of the emulated machine (scripts/test-avx512-emulated.sh):
# runs the commands in /run-tests on the serial console, says how they
# ended, and powers off. The host reads the last line.
/bin/busybox --install -s /bin
mount -t proc proc /proc
mount -t sysfs sys /sys
mount -t devtmpfs dev /dev
mkdir -p /tmp && export HOME=/tmp TMPDIR=/tmp
echo "guest CPU: $(grep -m1 'model name' /proc/cpuinfo | cut -d: -f2)"
echo "guest AVX-512: $(grep -o 'avx512[a-z]*' /proc/cpuinfo | sort -u | tr '\n' ' ')"
cd /tmp
sh /run-tests
code=$?
echo "emulated run ended: exit $code"
sync
sleep 2
poweroff -f
