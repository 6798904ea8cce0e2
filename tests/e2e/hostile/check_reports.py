# What the statistics server heard from the hostile page: the query of the counts, and every
# click report whole (a name of at most 63 bytes, cut on a character boundary), the page's last
# list click among them.
#   check_reports.py <statsd log> <the last click's name, UTF-8>
import re
import sys

lines = open(sys.argv[1], "rb").read().split(b"\n")
last = sys.argv[2].encode("gbk")
faults = ["a datagram the server could not read: %r" % l[:80] for l in lines if l.startswith(b"invalid")]
if not any(l.startswith(b"query") for l in lines):
    faults.append("no query of the counts")
clicks = [re.fullmatch(rb'click value=(-?\d+) name="(.*)" name_bytes=(\d+)', l, re.S)
          for l in lines if l.startswith(b"click")]
for m in clicks:
    if not m:
        faults.append("a click line of another form")
        continue
    name = m.group(2)
    if len(name) != int(m.group(3)) or len(name) > 63:
        faults.append("a name of %d bytes" % len(name))
    try:
        name.decode("gbk")
    except UnicodeDecodeError:
        faults.append("a name cut inside a character: %r" % name[-4:])
if not any(m and m.group(2) == last for m in clicks):
    faults.append("the page's last list click was not reported")
for f in faults[:20]:
    print("statistics server:", f)
print("statistics server: %d click reports" % len(clicks))
sys.exit(1 if faults else 0)
