# Runs the basin of the current folder at several time steps of the runoff
# element, or several numbers of divisions of its edges, and prints a row
# for each: the peak outflow and its time, the outflow volume, the storage
# at the end and the water balance's residual.
#   sh steps.sh LENGTH INCREMENT STEP[/DIVISIONS]...
# LENGTH and INCREMENT answer tmorvelan2d's first two prompts (s). Each run
# has its time step (s, a whole number) and, when given after a slash, the
# number of divisions of every edge (else those of the parameter file):
#   sh steps.sh 14400 3600 24 12 6            the step halved, twice
#   sh steps.sh 14400 3600 12/40 12/80 12/160 the divisions doubled, twice
# Each run works on a copy of the folder's files; the folder itself is not
# changed. Every run must reach LENGTH: one that ends short of it (status
# 2, the rain file has no usable record for a step) or fails stops the
# script, which says so and prints no row for it. Needs tmorvelan2d on the
# PATH, and event.awk and balance.awk beside this script.
set -e
tools=$(cd "$(dirname "$0")" && pwd)
here=$(pwd)
length=$1
increment=$2
shift 2
work=${TMPDIR:-/tmp}/steps.$$
trap 'rm -rf "$work"' 0
trap 'exit 1' HUP INT TERM
printf '%6s %5s %9s %8s %9s %9s %9s %7s\n' step div peak "peak at" outflow storage residual "of the"
printf '%6s %5s %9s %8s %9s %9s %9s %7s\n' "(s)" "" "(m3/s)" "(s)" "(m3)" "(m3)" "(m3)" rain
for run in "$@"; do
  step=${run%%/*}
  divisions=${run#"$step"}
  divisions=${divisions#/}
  rm -rf "$work"
  mkdir "$work"
  for f in ./*; do if [ -f "$f" ]; then cp "$f" "$work/"; fi; done
  cd "$work"
  # The element's line: the first line after "Morvelan2d ..." that is not a
  # comment; its first number is the time step, its third item names the
  # parameter file.
  params=$(awk 'element && !/^#/ && NF { print $3; exit } /^Morvelan2d/ { element = 1 }' tmorvelan2d.pmt)
  awk -v step="$step" '
    element && !/^#/ && NF { $1 = step; element = 0 }
    /^Morvelan2d/ { element = 1 }
    { print }' tmorvelan2d.pmt > pmt.new
  mv pmt.new tmorvelan2d.pmt
  # The divisions: the last item of every record after [Data].
  awk -v n="$divisions" '
    data && !/^#/ && NF >= 13 { if (n != "") $NF = n; else if (shown == "") shown = $NF }
    /^\[Data\]/ { data = 1 }
    { print }
    END { if (shown != "") print shown > "divisions" }' "$params" > params.new
  mv params.new "$params"
  if [ -z "$divisions" ]; then divisions=$(cat divisions); fi
  status=0
  printf '%s\n%s\nY\n' "$length" "$increment" | tmorvelan2d > console 2> errors || status=$?
  if [ "$status" -eq 2 ]; then
    echo "steps.sh: the run $run ended short of the $length s asked (status 2), and gives no row:" >&2
    tail -n 1 errors >&2
    exit 2
  elif [ "$status" -ne 0 ]; then
    echo "steps.sh: the run $run ended with status $status, and gives no row:" >&2
    cat errors >&2
    exit 1
  fi
  area=$(sed -n 's/.*total area: \(.*\)(m2).*/\1/p' console)
  set -- $(awk -v row=1 -f "$tools/event.awk" all_rain.dat tmorvelan2d.out) \
    $(awk -v row=1 -v area="$area" -f "$tools/balance.awk" all_rain.dat tmorvelan2d.out tmorvelan2d.stg)
  printf '%6s %5s %9.4g %8s %9.0f %9.0f %9.0f %5.1f %%\n' "$step" "$divisions" "$2" "$3" "$1" "$7" "$8" "$9"
  cd "$here"
done
