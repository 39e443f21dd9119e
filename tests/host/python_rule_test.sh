#!/usr/bin/env bash
# One Python everywhere: Debian's /usr/bin/python3 (with python3-pil). Programs in the tree name
# it in their first line, every CMake command that runs a .py goes through ${VELMORA_PYTHON},
# and the commands in the docs start with it, so none picks a python3 from PATH that may lack
# PIL. Usage: python_rule_test.sh SOURCE_DIR
set -uo pipefail
TEST_DIR=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
SRC=$1
source "$TEST_DIR/check.sh"
cd "$SRC" || exit 1

# Tracked files when the tree is a git checkout, else every file below it.
files() {
  if git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
    git ls-files -- "$@"
  else
    local args=() p
    for p in "$@"; do args+=(-o -name "${p##*/}"); done
    find . -path ./build -prune -o -type f \( -false "${args[@]}" \) -print | sed 's|^\./||'
  fi
}

bad_shebang=()
while IFS= read -r f; do
  first=$(head -n1 "$f")
  case $first in
    '#!/usr/bin/python3') ;;
    '#!'*) bad_shebang+=("$f: $first") ;;
  esac
done < <(files '*.py')
check "every Python program starts with #!/usr/bin/python3${bad_shebang:+ (not: ${bad_shebang[*]})}" \
  [ ${#bad_shebang[@]} -eq 0 ]

mapfile -t bad_cmake < <(files 'CMakeLists.txt' '*/CMakeLists.txt' '*.cmake' |
  xargs -r grep -nE 'COMMAND[[:space:]].*\.py\b' | grep -v 'COMMAND \${VELMORA_PYTHON} ')
check "every CMake command that runs a .py uses \${VELMORA_PYTHON}${bad_cmake:+ (not: ${bad_cmake[*]})}" \
  [ ${#bad_cmake[@]} -eq 0 ]

# A documented command that runs a .py with a bare python or python3.
mapfile -t bad_docs < <(files '*.md' '*/*.md' | xargs -r grep -nE '(^|[[:space:]`])python3?[[:space:]]+[^[:space:]]*\.py\b')
check "every documented Python command uses /usr/bin/python3${bad_docs:+ (not: ${bad_docs[*]})}" \
  [ ${#bad_docs[@]} -eq 0 ]

if [ $failures -gt 0 ]; then
  echo "$failures check(s) failed"
  exit 1
fi
