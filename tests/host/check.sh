# Sourced by the shell tests in this folder: `check DESCRIPTION COMMAND...` runs the command,
# prints "ok: DESCRIPTION" or "FAILED: DESCRIPTION" and counts the failures in $failures.
failures=0
check() {
  local what=$1
  shift
  if "$@"; then
    echo "ok: $what"
  else
    echo "FAILED: $what"
    failures=$((failures + 1))
  fi
}
