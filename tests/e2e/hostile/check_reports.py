# What the statistics server heard from the hostile page: the query of the counts, and every
# click report whole: a name of at most 63 bytes, cut on a character boundary, never one of a
# name longer than 64 bytes; the page's names about that limit as the rule makes them; the page's
# last list click among them.
#   check_reports.py <statsd log> <the last click's name, UTF-8>
import re
import sys

lines = open(sys.argv[1], "rb").read().split(b"\n")
last = sys.argv[2].encode("gbk")
you = "游".encode("gbk")
faults = ["a datagram the server could not read: %r" % l[:80] for l in lines if l.startswith(b"invalid")]
if not any(l.startswith(b"query") for l in lines):
    faults.append("no query of the counts")
names = []
for l in lines:
    if not l.startswith(b"click"):
        continue
    m = re.fullmatch(rb'click value=(-?\d+) name="(.*)" name_bytes=(\d+)', l, re.S)
    if not m:
        faults.append("a click line of another form")
        continue
    name = m.group(2)
    names.append(name)
    if len(name) != int(m.group(3)) or len(name) > 63:
        faults.append("a name of %d bytes" % len(name))
    try:
        name.decode("gbk")
    except UnicodeDecodeError:
        faults.append("a name cut inside a character: %r" % name[-4:])
# The page's names about the limit: 64 bytes go cut to 63 (62 where the 63rd byte would split a
# character), 63 whole, 65 not at all. Their letters tell them apart.
expected = {"d64 as 63 bytes": b"d" * 63, "gbk32 as 31 characters": you * 31,
            "a+gbk31 whole": b"a" + you * 31, "the last click": last}
for what, name in expected.items():
    if name not in names:
        faults.append("no report of " + what)
for name in names:
    if name.startswith(b"c") or name.startswith(b"b"):
        faults.append("a report of a name longer than 64 bytes: %r" % name[:8])
for f in faults[:20]:
    print("statistics server:", f)
print("statistics server: %d click reports" % len(names))
sys.exit(1 if faults else 0)
