#!/bin/bash
# bench_update_vs_cp and bench_package on three file systems in one call: the
# temporary folder's, an ext4 with its journal on a loop image (mkfs.ext4
# defaults) and an NTFS image through ntfs-3g. Needs root (mounts).
#
#   bash bench/on_file_systems.sh [BUILD] [MB ...]
#
# BUILD is a release build folder holding both benchmarks (default build);
# MB are the totals for both benchmarks (default 32 256); BENCH_NTFS_MB
# gives NTFS its own (default 32: ntfs-3g writes far slower than ext4). BENCH_UPDATERS
# (programs to compare, a:b) and BENCH_REPETITIONS pass through; the load of
# the machine is printed before each file system, as the figures depend on it.
set -u
build=${1:-build}
[ $# -gt 0 ] && shift
if [ $# -gt 0 ]; then sizes=("$@"); else sizes=(32 256); fi
[ "$(id -u)" -eq 0 ] || { echo "needs root to mount the images" >&2; exit 1; }
for program in bench_update_vs_cp bench_package; do
  [ -x "$build/bench/$program" ] || { echo "no $build/bench/$program: build it first" >&2; exit 1; }
done
build=$(cd "$build" && pwd)

scratch=$(mktemp -d)
mounts=()
ntfs_device=
cleanup() {
  for folder in "${mounts[@]}"; do umount "$folder" 2>/dev/null || umount -l "$folder"; done
  [ -n "$ntfs_device" ] && losetup -d "$ntfs_device"
  rm -rf "$scratch"
}
trap cleanup EXIT

# An image of 2 GiB holds the 256 MB fixtures: the sources, the package, the
# old files and two installations.
make_image() {
  local kind=$1 folder=$scratch/$1
  mkdir -p "$folder"
  truncate -s 2G "$scratch/$kind.img"
  case "$kind" in
    ext4)
      mkfs.ext4 -q -F "$scratch/$kind.img" && mount -o loop "$scratch/$kind.img" "$folder" ;;
    ntfs)
      # On a loop device of its own, so that its disk counters are its own.
      mkntfs -F -f -q "$scratch/$kind.img" >/dev/null 2>&1 &&
        ntfs_device=$(losetup --find --show "$scratch/$kind.img") &&
        ntfs-3g "$ntfs_device" "$folder" ;;
  esac || { echo "cannot make and mount the $kind image" >&2; exit 1; }
  mounts+=("$folder")
}

# The disk counters printed per side are the block device's under the
# folder; a FUSE file system has none of its own, so ntfs-3g's loop device
# is read.
run_on() {
  local folder=$1 sizes=("${@:2}")
  local device=$folder
  case $(findmnt -n -o FSTYPE -T "$folder") in fuse*) device=$ntfs_device ;; esac
  echo
  echo "== $(findmnt -n -o FSTYPE,OPTIONS -T "$folder") ($folder)"
  echo "== load: $(uptime)"
  BENCH_DIR=$folder BENCH_DEVICE=$device "$build/bench/bench_update_vs_cp" "${sizes[@]}" || exit 1
  TMPDIR=$folder BENCH_DEVICE=$device "$build/bench/bench_package" "${package_updaters[@]}" \
    ${BENCH_REPETITIONS:+--repetitions "$BENCH_REPETITIONS"} "${sizes[@]}" || exit 1
}

# Both benchmarks weigh every updater of BENCH_UPDATERS in the same
# interleaved runs.
IFS=: read -r -a updaters <<<"${BENCH_UPDATERS:-$build/dist/updater}"
package_updaters=()
for updater in "${updaters[@]}"; do package_updaters+=(--updater "$(realpath "$updater")"); done
export BENCH_UPDATERS
BENCH_UPDATERS=$(IFS=:; for u in "${updaters[@]}"; do realpath "$u"; done | paste -sd:)

run_on "${TMPDIR:-/tmp}" "${sizes[@]}"
make_image ext4
run_on "$scratch/ext4" "${sizes[@]}"
make_image ntfs
# ntfs-3g writes far slower than ext4: 256 MB there alone takes longer than
# the rest together on a busy machine, so NTFS gets 32 MB unless told.
read -r -a ntfs_sizes <<<"${BENCH_NTFS_MB:-32}"
run_on "$scratch/ntfs" "${ntfs_sizes[@]}"
