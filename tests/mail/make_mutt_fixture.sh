#!/bin/sh
# Makes fixtures/mutt.mbox: mutt in batch mode sends two forms through a stand-in
# sendmail that appends each mail to an mbox as a local delivery does (formail
# writes its "From " line and quotes a body's own "From " lines). Run it from
# anywhere: sh tests/mail/make_mutt_fixture.sh
set -eu
cd "$(dirname "$0")/../.."
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
cat >"$work/sendmail" <<END
#!/bin/sh
exec formail >>"$work/mbox"
END
chmod +x "$work/sendmail"
cat >"$work/muttrc" <<END
set sendmail="$work/sendmail"
set realname="Ana Lind"
set from="ana@example.org"
set use_from=yes
set hostname=example.org
set record=""
set charset="utf-8"
set send_charset="us-ascii:utf-8"
END
printf 'Here is my form.\nFrom now on I mail them on time.\n' >"$work/body"
HOME="$work" mutt -n -F "$work/muttrc" -s "My form" -a examples/forms/10001.FRM \
    -- coordinator@example.org <"$work/body"
HOME="$work" mutt -n -F "$work/muttrc" -s "Bewertung – zweite Fassung" \
    -- coordinator@example.org <examples/forms/20001.FRM
cp "$work/mbox" tests/mail/fixtures/mutt.mbox
