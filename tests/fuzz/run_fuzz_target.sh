#!/usr/bin/env bash
# Runs one fuzz target, showing its output and keeping it in the log:
#   run_fuzz_target.sh LOG CORPUS TARGET [OPTIONS AND SEED FOLDERS...]
# With BRANSOMELLE_FUZZ_KEEP_CORPUS set (scripts/fuzz.sh) the corpus folder
# grows from run to run; otherwise each run starts from the seeds alone in a
# fresh folder, so that a test run does not depend on what earlier runs
# found. The target's files go into a folder of this run under TMPDIR,
# removed here even when the target dies on a finding. Exits with the
# target's status.
set -o pipefail
log=$1
corpus=$2
target=$3
shift 3
scratch=$(mktemp -d "${TMPDIR:-/tmp}/bransomelle_fuzz_run.XXXXXX") || exit 1
fresh=""
trap 'rm -rf "$scratch"; if [ -n "$fresh" ]; then rm -rf "$fresh"; fi' EXIT
if [ -z "${BRANSOMELLE_FUZZ_KEEP_CORPUS:-}" ]; then
  corpus=$(mktemp -d "$corpus.run.XXXXXX") || exit 1
  fresh=$corpus
fi
mkdir -p "$corpus" || exit 1
TMPDIR=$scratch "$target" "$corpus" "$@" 2>&1 | tee "$log"
