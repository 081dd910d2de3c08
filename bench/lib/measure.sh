# shellcheck shell=bash
# Shell functions the benchmark scripts share: their command line, the benchmark PDFs, the
# scratch folder, and timing a command (wall time, peak memory) over interleaved runs.
# Sourced by bench/*/run.sh after their `set -euo pipefail`; not run on its own.

bench_repo=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
bench_all_pdfs=(big-rgb big-cmyk big-gray1 dct-rgb many-small huge-one)

# The script's header comment (from its second line to its `set` line) as its usage.
usage() { sed -n '2,/^set -/p' "$0" | sed '$d; s/^# \{0,1\}//'; exit 2; }

# BUILD_DIR [--repeats N] [NAME ...] with DEFAULT_REPEATS: sets build, repeats, named (how
# many names were given) and names (all six benchmark PDFs when none is). Options of the
# script's own go to bench_option, when it defines one: it returns 1 for one it does not know.
# shellcheck disable=SC2034  # the variables it sets are the caller's
parse_bench_args() {
  repeats=$1
  shift
  if [ $# -lt 1 ] || [ "$1" = -h ] || [ "$1" = --help ]; then
    usage
  fi
  build=$(cd "$1" && pwd) || { echo "run.sh: no build folder $1" >&2; exit 2; }
  shift
  names=()
  while [ $# -gt 0 ]; do
    case $1 in
      --repeats) repeats=${2:?--repeats needs a number}; shift ;;
      -h|--help) usage ;;
      -*)
        if ! declare -F bench_option >/dev/null || ! bench_option "$1"; then
          echo "run.sh: unknown option $1" >&2
          exit 2
        fi
        ;;
      *) names+=("$1") ;;
    esac
    shift
  done
  named=${#names[@]}
  [ "$named" -gt 0 ] || names=("${bench_all_pdfs[@]}")
}

# Exits unless every argument is an executable file.
need_executables() {
  local tool
  for tool in "$@"; do
    [ -x "$tool" ] || { echo "run.sh: $tool is missing" >&2; exit 1; }
  done
}

# Exits unless COMMAND is on the PATH; PACKAGE is where it comes from.
need_command() {
  command -v "$1" >/dev/null || { echo "run.sh: $1 is missing ($2)" >&2; exit 1; }
}

# The benchmark PDFs $names in $pdf_dir; the ones missing are made there once and kept, since
# they take a while to make.
make_bench_pdfs() {
  generator=${MAKE_BENCH_PDFS:-$bench_repo/../shared/bench/make_bench_pdfs.py}
  pdf_dir=${BENCH_PDF_DIR:-${TMPDIR:-/tmp}/orlenta-bench-pdfs}
  local n missing=()
  for n in "${names[@]}"; do
    [ -f "$pdf_dir/$n.pdf" ] || missing+=("$n")
  done
  if [ ${#missing[@]} -gt 0 ]; then
    [ -f "$generator" ] || { echo "run.sh: cannot find $generator (set MAKE_BENCH_PDFS)" >&2; exit 1; }
    echo "making ${missing[*]} in $pdf_dir ..."
    /usr/bin/python3 "$generator" "$pdf_dir" "${missing[@]}"
  fi
}

# Sets work to a new scratch folder orlenta-NAME.XXXXXX (under $BENCH_WORK_DIR, else $TMPDIR),
# removed when the script ends, holding config, orlenta's preferences for these runs, away
# from the user's own.
make_work_dir() {
  work=$(mktemp -d "${BENCH_WORK_DIR:-${TMPDIR:-/tmp}}/orlenta-$1.XXXXXX")
  trap 'rm -rf "$work"' EXIT
  mkdir -p "$work/config"
}

# An empty folder DIR, with the writes of earlier runs on disk, so that they do not land in
# the next run's time.
fresh_dir() {
  rm -rf "$1" && mkdir -p "$1" && sync
}

# Runs "$@" once, timed, with its output as the caller sends it: appends its wall time (µs) to
# RECORD.times and, with --peak, its peak RSS (KiB) to RECORD.peaks. Returns its status.
timed_run() {
  local peak=0
  if [ "$1" = --peak ]; then
    peak=1
    shift
  fi
  local record=$1 start end
  shift
  start=$(date +%s%N)
  if [ $peak -eq 1 ]; then
    /usr/bin/time -f %M -o "$record.mem" "$@" || return
  else
    "$@" || return
  fi
  end=$(date +%s%N)
  echo $(((end - start) / 1000)) >>"$record.times"
  [ $peak -eq 0 ] || tail -1 "$record.mem" >>"$record.peaks"
}

# Runs, once and timed as timed_run does (with --peak too), the command that the script's
# set_command LABEL PDF OUT puts in cmd, writing into a fresh folder $work/out, its output in
# $work/LABEL.log. Says what failed and returns 1 when it fails.
run_label() {
  local peak=()
  if [ "$1" = --peak ]; then
    peak=(--peak)
    shift
  fi
  local label=$1 pdf=$2 cmd
  fresh_dir "$work/out"
  set_command "$label" "$pdf" "$work/out"
  timed_run "${peak[@]}" "$work/$label" "${cmd[@]}" >"$work/$label.log" 2>&1 ||
    { report_failure "$label failed on $pdf:" "$work/$label.log" 5; return 1; }
}

# Says on standard error that WHAT failed, with the last LINES lines of its LOG.
report_failure() {
  echo "run.sh: $1" >&2
  tail -"$3" "$2" >&2
}

# Calls `run_once LABEL PDF` for every LABEL, $repeats rounds of all of them: interleaved, so
# that drift of the shared machine during the run affects every command alike. Each label's
# records $work/LABEL.times and .peaks start empty. A label that fails is not run again; the
# array `failed` holds those labels afterwards.
run_interleaved() {
  local pdf=$1 r label
  shift
  for label in "$@"; do
    rm -f "$work/$label.times" "$work/$label.peaks"
  done
  failed=()
  for ((r = 0; r < repeats; r++)); do
    for label in "$@"; do
      has_failed "$label" && continue
      run_once "$label" "$pdf" || failed+=("$label")
    done
  done
}

# Whether LABEL is among the labels that failed in run_interleaved.
has_failed() {
  [[ " ${failed[*]} " == *" $1 "* ]]
}

# The median of the numbers on standard input, one a line (to a tenth, not rounded to six
# digits as awk prints a fraction).
median() { sort -n | awk '{ v[NR] = $1 } END { printf "%.1f\n", (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }

# "MEDIAN MIN MAX" of the numbers in FILE, one a line.
spread_of() {
  echo "$(median <"$1") $(sort -n "$1" | head -1) $(sort -n "$1" | tail -1)"
}

# The largest of the numbers in FILE: the peak of a command's peaks over its runs.
largest_of() {
  sort -n "$1" | tail -1
}
