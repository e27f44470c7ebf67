# The time step a basin needs, before its first run: for every slope edge
# the speed of the kinematic wave under the largest rain expected, and the
# time that wave takes to cross one division of the edge.
#   awk -v rain=RAIN -f wavestep.awk basin-v5.con basin.pmt
# RAIN (mm/h) is the largest rain of the storm, taken to fall on the whole
# basin. The connection file is a V.5 (or V.3) file, which gives every
# edge the area that drains into it (to-v5.awk makes one from dorvask's
# V.4 file); the parameter file gives each edge its flow law and its
# divisions. For each slope edge:
#   q     the discharge per metre of width at its lower end when the rain
#         drains from the edge and from all the area above it (m2/s);
#   h-da  the water depth above the A layer that carries q (mm), from the
#         flow law, 0 while q is carried below it;
#   c     the wave speed dq/dh at q (m/s): va (h/dm)^(beta-1) in the
#         matrix layer, va in the A layer, va + alpha m (h-da)^(m-1)
#         above it;
#   dx/c  the division's inclined length over c (s).
# The last line names the edge with the smallest dx/c, the step to start
# from; check it by halving it and the divisions by doubling them.
function fail(text) { print "wavestep.awk: " FILENAME ": " text > "/dev/stderr"; failed = 1; exit 1 }
function speed(q, e,   qm, qa, h, s, f, g, last, i) {
  qm = va[e] * dm[e] / beta[e]
  qa = qm + va[e] * (da[e] - dm[e])
  if (q < qm) { depth[e] = 0; h = dm[e] * (q * beta[e] / (va[e] * dm[e])) ^ (1 / beta[e]); return va[e] * (h / dm[e]) ^ (beta[e] - 1) }
  if (q < qa) { depth[e] = 0; return va[e] }
  # Newton's method on the depth s above the A layer, as the model does.
  s = ((q - qa) / alpha[e]) ^ (1 / m[e])
  for (i = 0; i < 100; i++) {
    f = alpha[e] * s ^ m[e] + va[e] * s + qa
    g = alpha[e] * m[e] * s ^ (m[e] - 1) + va[e]
    last = s
    s -= (f - q) / g
    if (s <= 0) s = last / 2
    if (s == last || (s - last) ^ 2 < 1e-24 * s ^ 2) break
  }
  depth[e] = s
  return alpha[e] * m[e] * s ^ (m[e] - 1) + va[e]
}
BEGIN { if (rain == "") { print "wavestep.awk: give the largest rain: -v rain=RAIN (mm/h)" > "/dev/stderr"; failed = 1; exit 1 } }
FNR == 1 { file++; data = 0; version_line = 0 }
/^\[Data Format Name\]/ { version_line = 1; next }
version_line {
  version_line = 0
  if (file == 1 && substr($0, 1, 19) == "edge connection V.5") point = 8
  else if (file == 1 && substr($0, 1, 19) == "edge connection V.3") point = 3
  else if (file == 1) fail("not an edge connection file of version V.3 or V.5 (awk -f to-v5.awk makes one)")
  next
}
/^\[Data\]/ { data = 1; next }
!data { next }
{ sub(/#.*/, "") }
file == 1 { for (i = 1; i <= NF; i++) word[++items] = $i; next }
file == 2 && NF >= 13 {
  e = $1
  n[e] = $2; m[e] = $3; ka[e] = $4; da[e] = $6; dm[e] = $7; beta[e] = $8; div[e] = $13
}
END {
  if (failed) exit 1
  k = 1
  printf "%5s %8s %9s %9s %9s %7s %8s %7s %7s\n", "edge", "length", "gradient", "drained", "q", "h-da", "c", "dx", "dx/c"
  printf "%5s %8s %9s %9s %9s %7s %8s %7s %7s\n", "", "(m)", "", "(m2)", "(m2/s)", "(mm)", "(m/s)", "(m)", "(s)"
  while (k <= items) {
    e = word[k++]
    k += point
    up = word[k++]; k += up
    low = word[k++]; k += low
    atr = word[k++]
    if (atr == 1) { len = word[k++]; grd = word[k++]; area = word[k++] }
    k++; drained = word[k++]
    if (atr != 1) continue
    if (!(e in div)) fail("edge " e " has no record in the parameter file")
    if (grd <= 0) grd = 0.00001
    sine = grd / sqrt(1 + grd * grd)
    va[e] = ka[e] * sine
    alpha[e] = sqrt(sine) / n[e]
    width = area / len
    dx = len * sqrt(1 + grd * grd) / div[e]
    q = rain / 3600000 * (drained + area) / width
    c = speed(q, e)
    printf "%5s %8g %9g %9g %9.3g %7.3g %8.3g %7.3g %7.3g\n", e, len, grd, drained + area, q, 1000 * depth[e], c, dx, dx / c
    if (best == "" || dx / c < best) { best = dx / c; at = e }
  }
  printf "smallest dx/c: %.3g s, edge %s, at %g mm/h\n", best, at, rain
}
