#!/usr/bin/env bash
# scripts/check-private-names against small trees of two files: the checker must name a private
# name the two files share, and pass everything else.
#
#   bash tests/layers/check-private-names-test.sh <path to scripts/check-private-names>
set -uo pipefail
checker=$1
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

# first file | its text | second file | its text | expected: pass, or the checker's output
# (\n in a text is a line break).
cases=(
  'script/a.cpp|namespace {\nbool Trim(char c) {\n  return c;\n}\n}  // namespace|actions/b.cpp|namespace {\nvoid Trim(const char* text) {}\n}  // namespace|Trim: script/a.cpp actions/b.cpp'
  'script/a.cpp|namespace {\nbool Trim(char c);\n}  // namespace\nnamespace {\nbool Trim(char c) {}\n}  // namespace|actions/b.cpp|namespace {\nvoid Strip(char c) {}\n}  // namespace|pass'
  'script/a.cpp|static int Count(int a) {\n  return a;\n}|dispatch/b.cpp|static long Count(long a, long b) {}|Count: script/a.cpp dispatch/b.cpp'
  'script/a.cpp|namespace {\nstruct Span {\n  int Trim;\n};\n}  // namespace|journal/b.cpp|namespace reg {\nnamespace {\nclass Span final {};\n}  // namespace\n}  // namespace reg|Span: script/a.cpp journal/b.cpp'
  'script/a.cpp|namespace {\nconstexpr int kLimit = 3;\nconst char* const kWords[] = {"x(y"};\n}  // namespace|app/win32/b.cpp|namespace {\nconstexpr long kLimit[2] = {1, 2};\n}  // namespace|kLimit: script/a.cpp app/win32/b.cpp'
  'script/a.cpp|namespace {\ntemplate <class T>\nT Pick(T a) {\n  return a;\n}\n}  // namespace|registry/b.cpp|namespace {\nint Pick(int a, int b) {}\n}  // namespace|Pick: script/a.cpp registry/b.cpp'
  'script/a.cpp|namespace {\nusing Size = int;\n}  // namespace|dialogs/b.cpp|namespace {\nusing Size = long;\n}  // namespace|Size: script/a.cpp dialogs/b.cpp'
  'script/a.cpp|namespace {\nbool Trim(char c) {}\n}  // namespace|platform/host/b.cpp|namespace {\nvoid Trim(const char* text) {}\n}  // namespace|pass'
  'script/a.cpp|namespace script {\nbool Trim(char c) {}\n}  // namespace script|actions/b.cpp|bool Trim(const char* text) {}|pass'
  'script/a.cpp|namespace {\nbool Trim(char c) {}\n}  // namespace|check/b.cpp|namespace {\nvoid Trim(const char* text) {}\n}  // namespace|pass'
)

failed=0
for case in "${cases[@]}"; do
  IFS='|' read -r first first_text second second_text expected <<<"$case"
  tree=$scratch/tree
  rm -rf "$tree" && mkdir -p "$tree/cmake"
  echo 'set(TALLOW_LAYERS platform script journal actions registry dialogs dispatch app)' \
    >"$tree/cmake/layers.cmake"
  for pair in "$first|$first_text" "$second|$second_text"; do
    file=${pair%%|*}
    mkdir -p "$tree/$(dirname "$file")"
    printf '%b\n' "${pair#*|}" >"$tree/$file"
  done
  output=$(bash "$checker" "$tree" 2>&1)
  status=$?
  if [[ $expected == pass ]]; then
    if [[ $status -ne 0 || -n $output ]]; then
      echo "FAIL: $first and $second should pass; status $status, output: $output"
      failed=1
    fi
  elif [[ $status -ne 1 || $output != "$expected" ]]; then
    echo "FAIL: $first and $second: status $status, output: $output"
    echo "      expected status 1 and: $expected"
    failed=1
  fi
done

# A tree without the list of layers is an error, not a pass.
rm -rf "$scratch/tree" && mkdir -p "$scratch/tree/script"
bash "$checker" "$scratch/tree" >/dev/null 2>&1
if [[ $? -ne 2 ]]; then
  echo "FAIL: a tree without cmake/layers.cmake should give status 2"
  failed=1
fi
exit "$failed"
