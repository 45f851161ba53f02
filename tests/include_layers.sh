#!/usr/bin/env bash
# Every include points down. The table below names, for each folder under src/, the folders its
# files may include besides its own (a folder's subfolders belong to it). Prints each include
# that the table does not allow, and each folder that has no row, and fails when there is one.
set -euo pipefail
src=${1:?source folder}

# Bottom to top: a folder may include only folders on the rows above its own.
declare -A may_include=(
  [common]=""
  [map_view]=""
  [platform]="common"
  [wireguard]="common"
  [flags]="common"
  [service]="common platform"
  [tunnel]="common platform wireguard"
  [ui]="common flags map_view"
  [catalogue]="common flags map_view service ui"
  [worldmap]="common map_view ui"
  [win32_frame]="common platform ui"
  [main]="catalogue common platform service tunnel ui win32_frame worldmap"
)

status=0
for dir in "$src"/*/; do
  folder=$(basename "$dir")
  if [[ ! -v may_include[$folder] ]]; then
    echo "src/$folder: no row in the layer table"
    status=1
    continue
  fi
  allowed=" $folder ${may_include[$folder]} "
  # An include "a/b.h" or <a/b.h> names folder a; one without a folder is the file's neighbour.
  while IFS=: read -r file line text; do
    [[ $text =~ include[[:space:]]*[\"\<]([^\">]*) ]] || continue
    target=${BASH_REMATCH[1]}
    [[ $target == */* ]] || continue
    top=${target%%/*}
    # Angle includes of other libraries (<sodium/...>, <QtCore/...>) are not ours.
    [[ $text =~ \< && ! -d $src/$top ]] && continue
    if [[ $allowed != *" $top "* ]]; then
      echo "${file#"$src"/}:$line: src/$folder may not include $target"
      status=1
    fi
  done < <(grep -rnE '^[[:space:]]*#[[:space:]]*include[[:space:]]*["<]' "$dir" || true)
done
exit $status
