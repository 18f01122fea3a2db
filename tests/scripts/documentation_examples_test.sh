#!/usr/bin/env bash
# Usage: documentation_examples_test.sh SOURCE_DIR SCRATCH_DIR
# The examples of README.md and of every page in doc/, run with cram: each
# command indented by four blanks after "$ " (continued on lines of "> "),
# from the top folder of the checkout as the pages are written, its standard
# output and error compared with the indented lines under it.  The commands
# use build/release, built first as scripts/build-release builds it.
set -euo pipefail
source_dir=$1
scratch=$2
cram=$(command -v cram3 || command -v cram) || {
  echo "documentation_examples_test: cram is missing (Debian package python3-cram)" >&2
  exit 1
}
"$source_dir/scripts/build-release"

# cram leaves a failing page's output beside it as PAGE.err: copies keep that
# out of the checkout.
rm -rf "$scratch"
mkdir -p "$scratch/doc"
cp "$source_dir/README.md" "$scratch/"
cp "$source_dir"/doc/*.md "$scratch/doc/"
# cram runs each page in a scratch folder of its own; the shell goes back to
# the checkout (its $0) before it reads the page's commands.
"$cram" --indent=4 --shell=bash \
  --shell-opts="-c 'cd \"\$0\" && exec bash' $(printf %q "$source_dir")" \
  "$scratch/README.md" "$scratch"/doc/*.md
