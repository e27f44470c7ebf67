// The units of the model's files that more than one program converts.
#ifndef TZUNITS_H
#define TZUNITS_H

namespace tz {

// A rate in mm/h as m/s: mm to m (x 0.001), then per hour to per second
// (/ 3600). The two operations run in this order, not folded into one
// constant, which would round differently. A discharge in m3/s is the
// rate over an area in m2: MetresPerSecond(rate * area).
inline double MetresPerSecond(double mmPerHour) { return mmPerHour * 0.001 / 3600.0; }

}  // namespace tz

#endif
