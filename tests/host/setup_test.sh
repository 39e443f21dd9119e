#!/usr/bin/env bash
# Checks the README's first commands and scripts/setup as a newcomer meets them: on a root
# machine without sudo and as a normal user with sudo. dpkg-query, id, apt-get and sudo are
# replaced by small fakes on PATH, so nothing is installed. Usage: setup_test.sh SOURCE_DIR WORKDIR
set -uo pipefail
TEST_DIR=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
SRC=$1
WORK=$2
rm -rf "$WORK"
mkdir -p "$WORK"
cd "$WORK" || exit 1

source "$TEST_DIR/check.sh"

# The README starts with the two commands a newcomer copies: they must run as written for root
# without sudo, so neither may start with sudo, and both must name the scripts that exist.
mapfile -t first < <(grep -E '^    [^ #]' "$SRC/README.md" | head -2 | sed -E 's/^ +//; s/ +#.*$//')
check "the README's first command is 'bash scripts/play'" [ "${first[0]:-}" = "bash scripts/play" ]
check "the README's second command is 'bash scripts/test'" [ "${first[1]:-}" = "bash scripts/test" ]
check "scripts/play and scripts/test exist" [ -f "$SRC/scripts/play" -a -f "$SRC/scripts/test" ]
check "only scripts/setup knows about sudo (play and test never need root)" \
  bash -c "! grep -n 'sudo' '$SRC/scripts/play' '$SRC/scripts/test'"

# fake_bin DIR UID WITH_SUDO: a PATH folder with the fakes; MISSING (env) names the packages
# dpkg-query reports as not installed; de_DE.UTF-8 there means `locale -a` lacks that
# locale, no-locale-sources that localedef fails. Calls are appended to calls.txt.
fake_bin() {
  local dir=$1 uid=$2 with_sudo=$3
  mkdir -p "$dir"
  for tool in grep cat; do ln -sf "$(command -v $tool)" "$dir/$tool"; done
  cat >"$dir/dpkg-query" <<'F'
#!/bin/bash
pkg=${!#}
for m in $MISSING; do [ "$m" = "$pkg" ] && { echo -n "unknown ok not-installed"; exit 0; }; done
echo -n "install ok installed"
F
  cat >"$dir/locale" <<'F'
#!/bin/bash
[ "$1" = -a ] || exit 1
printf 'C\nC.utf8\nPOSIX\n'
for m in $MISSING; do [ "$m" = de_DE.UTF-8 ] && exit 0; done
echo de_DE.utf8
F
  cat >"$dir/localedef" <<'F'
#!/bin/bash
echo "localedef $* uid=$FAKE_UID" >>"$CALLS"
for m in $MISSING; do [ "$m" = no-locale-sources ] && exit 4; done
exit 0
F
  printf '#!/bin/bash\necho %s\n' "$uid" >"$dir/id"
  printf '#!/bin/bash\necho "apt-get $* uid=$FAKE_UID" >>"$CALLS"\n' >"$dir/apt-get"
  if [ "$with_sudo" = yes ]; then
    printf '#!/bin/bash\necho "sudo $*" >>"$CALLS"\nFAKE_UID=0 exec "$@"\n' >"$dir/sudo"
  fi
  chmod +x "$dir"/*
}

# run_setup NAME UID WITH_SUDO MISSING [EXTRA...]: runs scripts/setup (with the extra packages as
# arguments) with only the fakes on PATH.
run_setup() {
  local name=$1 uid=$2 with_sudo=$3 missing=$4
  shift 4
  fake_bin "$name/bin" "$uid" "$with_sudo"
  : >"$name/calls.txt"
  env -i PATH="$PWD/$name/bin" MISSING="$missing" FAKE_UID="$uid" CALLS="$PWD/$name/calls.txt" \
    /bin/bash "$SRC/scripts/setup" "$@" >"$name/out.txt" 2>"$name/err.txt"
  echo $? >"$name/rc.txt"
}
rc() { cat "$1/rc.txt"; }

# Each row: name, uid, sudo on PATH, missing packages, expected exit code, expected calls
# (one a line, in order; empty: none), expected text in the output, extra packages asked for.
while IFS='|' read -r name uid with_sudo missing want_rc want_calls want_text extra; do
  [ -z "$name" ] && continue
  # shellcheck disable=SC2086  # the extra packages are words
  run_setup "$name" "$uid" "$with_sudo" "$missing" $extra
  check "$name: exits $want_rc" [ "$(rc "$name")" = "$want_rc" ]
  check "$name: runs exactly: ${want_calls:-nothing}" \
    [ "$(cat "$name/calls.txt")" = "$(printf '%b' "$want_calls")" ]
  check "$name: says '$want_text'" grep -qF "$want_text" "$name/out.txt" "$name/err.txt"
  check "$name: no 'command not found'" bash -c "! grep -q 'command not found' '$name/err.txt'"
done <<'T'
root-all-present|0|no||0||all
root-missing-no-sudo|0|no|lame|0|apt-get update -qq uid=0\napt-get install -y --no-install-recommends lame uid=0|installing lame
user-all-present-no-sudo|1000|no||0||all
user-missing-sudo|1000|yes|lame xvfb|0|sudo apt-get update -qq\napt-get update -qq uid=0\nsudo apt-get install -y --no-install-recommends lame xvfb\napt-get install -y --no-install-recommends lame xvfb uid=0|installing lame xvfb
user-missing-no-sudo|1000|no|lame|1||run scripts/setup as root
root-extra-missing|0|no|qemu-user|0|apt-get update -qq uid=0\napt-get install -y --no-install-recommends qemu-user uid=0|installing qemu-user|crossbuild-essential-arm64 qemu-user
root-extra-present|0|no|lame|0|apt-get update -qq uid=0\napt-get install -y --no-install-recommends lame uid=0|installing lame|qemu-user
root-locale-missing|0|no|de_DE.UTF-8|0|localedef -i de_DE -f UTF-8 de_DE.UTF-8 uid=0|making the locale de_DE.UTF-8
root-locale-and-package-missing|0|no|locales de_DE.UTF-8|0|apt-get update -qq uid=0\napt-get install -y --no-install-recommends locales uid=0\nlocaledef -i de_DE -f UTF-8 de_DE.UTF-8 uid=0|installing locales
root-locale-cannot-be-made|0|no|de_DE.UTF-8 no-locale-sources|0|localedef -i de_DE -f UTF-8 de_DE.UTF-8 uid=0|could not make the locale de_DE.UTF-8
user-locale-missing-sudo|1000|yes|de_DE.UTF-8|0|sudo localedef -i de_DE -f UTF-8 de_DE.UTF-8\nlocaledef -i de_DE -f UTF-8 de_DE.UTF-8 uid=0|making the locale
T

# scripts/play with no arguments: the tour's pictures and trace go to ./shots and what the game
# saves (the photo) to ./shots/saved, which starts empty on every play. cmake and the runner are
# fakes; the fake runner records its arguments and saves a photo where --writable points.
fake_bin play/bin 0 no
for tool in bash dirname mkdir rm nproc; do ln -sf "$(command -v $tool)" "play/bin/$tool"; done
printf '#!/bin/bash\necho "cmake $*" >>"$CALLS"\n' >play/bin/cmake
mkdir -p play/build/host play/user/shots/saved
cat >play/build/host/velmora <<'F'
#!/bin/bash
echo "velmora $*" >>"$CALLS"
while [ $# -gt 0 ]; do
  [ "$1" = --writable ] && { ls -A "$2" >>"$CALLS"; echo photo >"$2/Image_Save.png"; }
  shift
done
F
chmod +x play/bin/cmake play/build/host/velmora
echo "from an earlier play" >play/user/shots/saved/UserDefault.store
: >play/calls.txt
(cd play/user && env -i PATH="$PWD/../bin" CALLS="$PWD/../calls.txt" BUILD_DIR="$PWD/../build" \
  /bin/bash "$SRC/scripts/play" >../out.txt 2>../err.txt)
check "scripts/play: exits 0" [ $? -eq 0 ]
check "scripts/play: plays the tour headless into ./shots, saving into ./shots/saved" \
  grep -qx "velmora --headless --shots shots --trace shots/trace.txt --writable shots/saved" play/calls.txt
check "scripts/play: the saved folder starts empty (the earlier play's store is gone)" \
  bash -c "! grep -q UserDefault.store play/calls.txt"
check "scripts/play: the photo is in ./shots/saved afterwards" [ -s play/user/shots/saved/Image_Save.png ]
check "the README says where the photo goes" grep -q "shots/saved/Image_Save.png" "$SRC/README.md"

if [ $failures -gt 0 ]; then
  echo "$failures check(s) failed"
  exit 1
fi
