#!/bin/sh
# Runs the install commands of the README as they stand, from a view of the
# repository root whose build/ is BUILD_DIR. `sudo` stands in for root:
# `sudo dpkg -i` unpacks the package with dpkg-deb -x instead of installing
# it, `sudo cmake --install` installs under a scratch prefix. Then lintian must
# report no error and no warning, the package must hold exactly the files a
# user needs, the manual pages must render without a warning, and the
# programs, unpacked and installed, must convert the bundled example. Last,
# the README's uninstall commands must take back what was installed:
# `sudo dpkg -r` must name the package, `sudo xargs rm` removes the files
# named on its input, which must all be in the scratch prefix.
# Usage: package_test.sh BUILD_DIR SOURCE_DIR
set -eu
build=$1
source=$2
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
# Failures are reported on the test's own output, even from inside a README
# command whose output goes to a log.
exec 3>&1
fail() { echo "package test: $*" >&3; exit 1; }

mkdir "$scratch/repository"
for entry in "$source"/*; do
  [ "$(basename "$entry")" = build ] || ln -s "$entry" "$scratch/repository/"
done
ln -s "$build" "$scratch/repository/build"
rm -rf "$build/package"

sudo() {
  case "$1 ${2:-}" in
    "dpkg -i")
      shift 2
      for deb in "$@"; do
        case $deb in /*) ;; *) deb=$(pwd)/$deb ;; esac
        [ -f "$deb" ] || fail "no package $deb"
        dpkg-deb -x "$deb" "$scratch/root"
        echo "$deb" >> "$scratch/unpacked"
      done ;;
    "cmake --install")
      shift 2
      cmake --install "$@" --prefix "$scratch/prefix" > /dev/null ;;
    "dpkg -r")
      [ "$3" = "$(dpkg-deb -f "$package" Package)" ] || fail "$3 is not the package's name"
      rm -rf "$scratch/root" ;;
    "xargs rm")
      # Only what the stand-in for cmake --install put in the scratch prefix.
      [ $# -eq 2 ] || fail "no stand-in for: sudo $*"
      while IFS= read -r file || [ -n "$file" ]; do
        case $file in
          "$scratch/prefix/"*) rm "$file" ;;
          *) fail "sudo xargs rm would remove $file" ;;
        esac
      done ;;
    *) fail "no stand-in for: sudo $*" ;;
  esac
}

# run_readme_commands SECTION: runs the indented commands of README.md's
# section SECTION in the view of the repository.
run_readme_commands() {
  commands=$(awk -v wanted="## $1" \
    '/^## /{section=$0; next} section==wanted && /^    /{sub(/^    /, ""); print}' \
    "$source/README.md")
  [ -n "$commands" ] || fail "README.md has no commands in \"$1\""
  (
    cd "$scratch/repository"
    while IFS= read -r command; do
      echo "\$ $command"
      eval "$command" < /dev/null > "$scratch/command.log" 2>&1 || {
        cat "$scratch/command.log"; fail "failed: $command"; }
    done <<COMMANDS
$commands
COMMANDS
  )
}
package=""
run_readme_commands Install
cd "$scratch"
[ -f unpacked ] && [ "$(wc -l < unpacked)" -eq 1 ] || fail "the README must install exactly one package"
[ -x prefix/bin/baspack ] || fail "the README's cmake --install installed no programs"
package=$(cat unpacked)

# lintian: info tags are shown, errors and warnings (not overridden) fail.
command -v lintian > /dev/null || fail "lintian is not installed (apt-get install lintian)"
status=0
lintian --fail-on error,warning --display-info "$package" > lintian.log 2>&1 \
  || status=$?
grep -v 'running with root privileges' lintian.log || true
[ "$status" -eq 0 ] || fail "lintian found errors or warnings"

# Exactly the programs, their manual pages, the licence, the changelogs and
# the lintian overrides: no developer documents.
dpkg-deb -c "$package" | awk '{print $6}' | grep -v '/$' | sort > contents
cat > expected <<'EOF'
./usr/bin/baslist
./usr/bin/baspack
./usr/share/doc/baspack/changelog.Debian.gz
./usr/share/doc/baspack/changelog.gz
./usr/share/doc/baspack/copyright
./usr/share/lintian/overrides/baspack
./usr/share/man/man1/baslist.1.gz
./usr/share/man/man1/baspack.1.gz
EOF
diff expected contents || fail "the package holds other files than these"

# The release in CHANGELOG.md is the package's version, and so is the
# version in the manual pages.
version=$(dpkg-deb -f "$package" Version)
release=$(sed -n 's/^## \([^ ]*\) .*/\1/p' "$source/CHANGELOG.md" | head -n 1)
[ "${version%-*}" = "$release" ] || fail "package version $version, CHANGELOG.md $release"
case "$(basename "$package")" in
  *"_${version}_"*) ;;
  *) fail "$(basename "$package") does not name version $version" ;;
esac

for page in baspack baslist; do
  file="root/usr/share/man/man1/$page.1.gz"
  gzip -dc "$file" | head -n 1 | grep -qF "\"BASPACK $release\"" || fail "$page.1 is not of version $release"
  warnings=$(gzip -dc "$file" | groff -man -ww -z 2>&1)
  [ -z "$warnings" ] || fail "$page.1: $warnings"
  warnings=$(MANWIDTH=80 man --warnings -l "$file" 2>&1 >/dev/null)
  [ -z "$warnings" ] || fail "$page.1: $warnings"
done

# The programs from the package and from cmake --install, without a
# terminal, on the bundled example.
for bin in root/usr/bin prefix/bin; do
  mkdir "$scratch/work" && cd "$scratch/work"
  setsid "$scratch/$bin/baspack" -o "$source/examples/example.txt" < /dev/null 2> pack.log
  head -c 2 example.bas | od -A n -t x1 | grep -q '01 08' || fail "$bin/baspack: example.bas has no load address"
  cp example.bas listed.bas
  setsid "$scratch/$bin/baslist" listed.bas < /dev/null 2> list.log
  grep -q '^10 rem guess the number' listed.txt || { cat list.log; fail "$bin/baslist: listed.txt is wrong"; }
  lines=$(wc -l < listed.txt)
  [ "$lines" -eq "$(wc -l < "$source/examples/example.txt")" ] || fail "$bin/baslist listed $lines lines"
  cd "$scratch" && rm -rf work
done

run_readme_commands Uninstall
[ ! -e root ] || fail "the README's uninstall commands left the package installed"
left=$(find prefix -type f)
[ -z "$left" ] || fail "the README's uninstall commands left $left"
echo "package test passed: $(basename "$package")"
