#!/usr/bin/env bash
# The unpack step of the Windows library pack, on small fake packs made here: only a good pack
# for this checkout's key ends in a complete cache folder; every other pack leaves nothing that
# the recipe's --check calls complete, and says why in one line.
set -u
repo=$(cd "$(dirname "$0")/../.." && pwd)
unpack=$repo/scripts/windows-deps-pack
recipe=$repo/scripts/build-windows-deps
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failed=0
bad() { echo "FAIL [$case]: $*"; failed=1; }

name=$(basename "$(OSTREL_WINDOWS_DEPS_ROOT=/nowhere "$recipe" --prefix)")
other=win64-0123456789abcdef
builder_step=/home/builder/.cache/ostrel-windows-deps/steps/libsodium-6675a695e904ff02

# A library folder as the recipe leaves it: a stamp, and a pkg-config file naming the step
# folder of the machine that built it.
make_folder() { # DIR FOLDER STAMP(yes|no)
  mkdir -p "$1/$2/lib/pkgconfig"
  printf 'prefix=%s\nlibdir=${prefix}/lib\n' "$builder_step" > "$1/$2/lib/pkgconfig/libsodium.pc"
  echo "static library" > "$1/$2/lib/libsodium.a"
  [ "$3" = no ] || echo 2026-12-18T00:00:00Z > "$1/$2/.complete"
}

# Each maker writes packs/ (archives and SHA256SUMS) for one case.
pack_of() { # FOLDER... : pack the folders made in src/ as packs/$name.tar.xz
  tar -cJf "packs/$name.tar.xz" -C src "$@"
}
sum_all() { (cd packs && sha256sum -- *.tar.xz > SHA256SUMS); }
good() { make_folder src "$name" yes; pack_of "$name"; sum_all; }
bad_sum() { good; printf '%064d  %s\n' 0 "$name.tar.xz" > packs/SHA256SUMS; }
no_sum() { good; : > packs/SHA256SUMS; }
cut_off() { # the first half of a good pack, with the sum of what is there
  make_folder src "$name" yes; head -c 4096 /dev/urandom > "src/$name/lib/filler"
  pack_of "$name"; head -c 2000 "packs/$name.tar.xz" > cut; mv cut "packs/$name.tar.xz"; sum_all
}
no_stamp() { make_folder src "$name" no; pack_of "$name"; sum_all; }
wrong_folder() { make_folder src "$other" yes; pack_of "$other"; sum_all; }
extra_folder() { make_folder src "$name" yes; make_folder src "$other" yes; pack_of "$name" "$other"; sum_all; }
another_key() { make_folder src "$other" yes; tar -cJf "packs/$other.tar.xz" -C src "$other"; sum_all; }
no_packs() { :; }
unfinished_here() { good; make_folder root "$name" no; }
complete_here() { make_folder root "$name" yes; echo garbage > "packs/$name.tar.xz"; }

run_case() { # DIR [ENV...]: runs the unpack step in DIR, output in DIR/out, status in DIR/status
  local dir=$1
  shift
  (cd "$dir" && env "$@" OSTREL_WINDOWS_DEPS_ROOT="$dir/root" OSTREL_WINDOWS_PACKS="$dir/packs" \
    "$unpack" > out 2>&1; echo $? > status)
}
is_complete() { OSTREL_WINDOWS_DEPS_ROOT="$1/root" "$recipe" --check; }
leftovers() { ls -A "$1/root" 2>/dev/null | grep -c '\.unpack\.' ; }

# case | maker | CI | status | text of the one line | complete afterwards
cases=(
  "good|good||0|unpacked $name.tar.xz into|yes"
  "bad sum|bad_sum||1|does not match its sum|no"
  "no sum|no_sum||1|has no sum for $name.tar.xz|no"
  "cut off|cut_off||1|is damaged: it does not unpack|no"
  "no stamp|no_stamp||1|holds no stamp|no"
  "wrong folder|wrong_folder||1|holds $other, not the folder $name|no"
  "extra folder|extra_folder||1|not the folder $name|no"
  "another key|another_key||3|(found: $other)|no"
  "another key in CI|another_key|true|1|the key changed, and it is made from scripts/build-windows-deps, scripts/windows-deps/patches/*.patch and cmake/mingw-w64-x86_64.cmake|no"
  "no packs in CI|no_packs|true|3|(found: none)|no"
  "unfinished folder there|unfinished_here||0|unpacked|yes"
  "complete already|complete_here||0||yes"
)
for row in "${cases[@]}"; do
  IFS='|' read -r case maker ci want_status want_text want_complete <<< "$row"
  dir=$work/${maker}_${ci:-local}
  mkdir -p "$dir/src" "$dir/packs"
  (cd "$dir" && $maker)
  if [ -n "$ci" ]; then run_case "$dir" CI="$ci"; else run_case "$dir" -u CI; fi
  status=$(cat "$dir/status")
  [ "$status" = "$want_status" ] || bad "status $status, expected $want_status: $(cat "$dir/out")"
  if [ -n "$want_text" ]; then
    grep -qF -- "$want_text" "$dir/out" || bad "no '$want_text' in: $(cat "$dir/out")"
    [ "$(wc -l < "$dir/out")" = 1 ] || bad "more than one line: $(cat "$dir/out")"
    [ "$status" = 0 ] || grep -qF "scripts/build-windows-deps" "$dir/out" || bad "does not say what builds the libraries instead"
  else
    [ ! -s "$dir/out" ] || bad "said something: $(cat "$dir/out")"
  fi
  if [ "$want_complete" = yes ]; then is_complete "$dir" || bad "not complete"; else ! is_complete "$dir" || bad "complete"; fi
  [ "$(leftovers "$dir")" = 0 ] || bad "a temporary folder is left"
done

# The unpacked folder names where it lies, not the step folders of the machine that built it.
case="good: relocated"
pc=$work/good_local/root/$name/lib/pkgconfig/libsodium.pc
grep -qx "prefix=$work/good_local/root/$name" "$pc" || bad "pkg-config file not relocated: $(cat "$pc")"

# An unpack cut off by a kill leaves no complete folder; the next run clears it and unpacks.
case="killed while unpacking"
dir=$work/killed
mkdir -p "$dir/src" "$dir/packs" "$dir/bin"
(cd "$dir" && good)
real_tar=$(command -v tar)
printf '#!/bin/sh\n"%s" "$@"\nkill -9 $PPID\n' "$real_tar" > "$dir/bin/tar"
chmod +x "$dir/bin/tar"
run_case "$dir" PATH="$dir/bin:$PATH"
[ "$(cat "$dir/status")" = 137 ] || bad "the kill did not stop the unpack: $(cat "$dir/out")"
! is_complete "$dir" || bad "complete after a cut-off unpack"
[ "$(leftovers "$dir")" = 1 ] || bad "the cut-off unpack left no temporary folder to clear"
run_case "$dir"
[ "$(cat "$dir/status")" = 0 ] && is_complete "$dir" || bad "the next run did not unpack: $(cat "$dir/out")"
[ "$(leftovers "$dir")" = 0 ] || bad "the cut-off unpack's folder is still there"

# Two unpacks at once: both succeed, one of them unpacks, nothing is left over.
case="two at once"
dir=$work/twice
mkdir -p "$dir/src" "$dir/packs" "$dir/a" "$dir/b"
(cd "$dir" && good)
for side in a b; do
  (cd "$dir/$side" && OSTREL_WINDOWS_DEPS_ROOT="$dir/root" OSTREL_WINDOWS_PACKS="$dir/packs" \
    "$unpack" > out 2>&1; echo $? > status) &
done
wait
for side in a b; do [ "$(cat "$dir/$side/status")" = 0 ] || bad "$side failed: $(cat "$dir/$side/out")"; done
[ "$(cat "$dir/a/out" "$dir/b/out" | grep -c unpacked)" = 1 ] || bad "not exactly one unpack"
is_complete "$dir" || bad "not complete"
[ "$(leftovers "$dir")" = 0 ] || bad "a temporary folder is left"

[ "$failed" = 0 ] && echo "windows_deps_pack_test: all cases passed"
exit "$failed"
