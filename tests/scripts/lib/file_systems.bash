# The game folder on a file system of its own kind, for scripts that take a
# file system as their third argument: "native" (the default: a folder of the
# machine's own file system), "ext4" (an ext4 image on a loop device) or
# "ntfs" (an NTFS image mounted through ntfs-3g, FUSE: no unnamed temporary
# files, no syncfs known to reach the disk).
# Source it; call game_file_system KIND FOLDER MIB before make_fixture, and
# unmount_file_systems when the script ends. A kind that cannot be set up
# here ends the script with 77 (skipped), saying why.

FS_MOUNTS=()

game_file_system() {
  local kind=${1:-native} folder=$2 mib=$3
  mkdir -p "$folder"
  case "$kind" in
    native) ;;
    ntfs)
      [ "$(id -u)" -eq 0 ] || { echo "SKIP: needs root to mount an NTFS image"; exit 77; }
      command -v mkntfs >/dev/null && command -v ntfs-3g >/dev/null ||
        { echo "SKIP: no ntfs-3g"; exit 77; }
      [ -e /dev/fuse ] || { echo "SKIP: no /dev/fuse"; exit 77; }
      local image
      image=$(mktemp --suffix=.ntfs)
      truncate -s "${mib}M" "$image"
      mkntfs -F -f -q "$image" >/dev/null 2>&1 || { rm -f "$image"; echo "FAIL: mkntfs"; exit 1; }
      ntfs-3g "$image" "$folder" || { rm -f "$image"; echo "SKIP: ntfs-3g cannot mount here"; exit 77; }
      FS_MOUNTS+=("$folder" "$image")
      ;;
    ext4)
      [ "$(id -u)" -eq 0 ] || { echo "SKIP: needs root to mount an ext4 image"; exit 77; }
      command -v mkfs.ext4 >/dev/null || { echo "SKIP: no mkfs.ext4 (e2fsprogs)"; exit 77; }
      local image
      image=$(mktemp --suffix=.ext4)
      truncate -s "${mib}M" "$image"
      mkfs.ext4 -q -F "$image" >/dev/null 2>&1 || { rm -f "$image"; echo "FAIL: mkfs.ext4"; exit 1; }
      mount -o loop "$image" "$folder" 2>/dev/null ||
        { rm -f "$image"; echo "SKIP: cannot mount a loop image here"; exit 77; }
      FS_MOUNTS+=("$folder" "$image")
      ;;
    *) echo "FAIL: unknown file system $kind"; exit 1 ;;
  esac
}

unmount_file_systems() {
  local i
  for ((i = 0; i < ${#FS_MOUNTS[@]}; i += 2)); do
    umount "${FS_MOUNTS[i]}" 2>/dev/null || umount -l "${FS_MOUNTS[i]}" 2>/dev/null
    rm -f "${FS_MOUNTS[i + 1]}"
  done
  FS_MOUNTS=()
}
