#!/usr/bin/env python3
"""Writes the .eml fixtures in the shapes the big mail services and desktop
programs send, header for header as they lay them out, around the sample
contest's forms: python3 tests/mail/make_shaped_fixtures.py (from the project's
root). fixtures/README says which program each shape is."""
import base64
import quopri
import re
import sys
from pathlib import Path

root = Path(__file__).resolve().parents[2]
out = root / "tests/mail/fixtures"
form = (root / "examples/forms/10001.FRM").read_bytes()
form2 = (root / "examples/forms/20001.FRM").read_bytes()


def b64(data):
    text = base64.b64encode(data).decode()
    return "\n".join(text[i:i + 76] for i in range(0, len(text), 76)) + "\n"


def qp(data):
    return quopri.encodestring(data).decode()


def write(name, text):
    (out / name).write_bytes(text.encode("utf-8").replace(b"\n", b"\r\n")
                             if name.startswith("crlf_") else text.encode("utf-8"))


form_text = form.decode("ascii")
quoted = "".join("> " + line + "\n" if line else ">\n" for line in form_text.splitlines())

write("gmail_mixed.eml", f"""MIME-Version: 1.0
Date: Sat, 2 Jan 2027 09:14:03 +0100
Message-ID: <CAF+gmail0001@mail.example.org>
Subject: My form
From: Ana Lind <ana@example.org>
To: coordinator@example.org
Content-Type: multipart/mixed; boundary="000000000000a1b2c3d4e5f60718"

--000000000000a1b2c3d4e5f60718
Content-Type: multipart/alternative; boundary="000000000000a1b2c3d4e5f60716"

--000000000000a1b2c3d4e5f60716
Content-Type: text/plain; charset="UTF-8"

Here is my form.

--000000000000a1b2c3d4e5f60716
Content-Type: text/html; charset="UTF-8"

<div dir="ltr">Here is my form.</div>

--000000000000a1b2c3d4e5f60716--
--000000000000a1b2c3d4e5f60718
Content-Type: application/octet-stream; name="10001.FRM"
Content-Disposition: attachment; filename="10001.FRM"
Content-Transfer-Encoding: base64
Content-ID: <f_kx1_0>
X-Attachment-Id: f_kx1_0

{b64(form)}--000000000000a1b2c3d4e5f60718--
""")

def html_spaces(match):
    # As Gmail keeps spaces a browser would fold: no two plain ones side by side,
    # none at a line's start.
    run, start = match.group(0), match.start() == 0
    if len(run) == 1 and not start:
        return " "
    return "".join("&nbsp;" if k % 2 == 0 else " " for k in range(len(run)))


def html_line(line):
    if not line:
        return "<div><br></div>\n"
    line = line.replace("&", "&amp;").replace("<", "&lt;").replace(">", "&gt;")
    return "<div>" + re.sub(" +", html_spaces, line) + "</div>\n"


html_lines = "".join(html_line(line) for line in form_text.splitlines())
outlook_html = qp(('<html><head><meta http-equiv="Content-Type" content="text/html; '
                   'charset=us-ascii"><style>p{margin:0}</style></head><body>\n' + html_lines
                   + "</body></html>\n").encode())
write("outlook_alternative.eml", f"""From: Bo Strand <bo@example.org>
To: "coordinator@example.org" <coordinator@example.org>
Subject: Voting form
Thread-Topic: Voting form
Thread-Index: AQHZa1b2c3d4e5f6
Date: Sat, 2 Jan 2027 10:02:11 +0000
Message-ID: <AM0PR01MB0001@AM0PR01MB0001.example.org>
Accept-Language: en-GB, en-US
Content-Language: en-GB
Content-Type: multipart/alternative;
	boundary="_000_AM0PR01MB0001AM0PR01MB0001_"
MIME-Version: 1.0

--_000_AM0PR01MB0001AM0PR01MB0001_
Content-Type: text/plain; charset="us-ascii"
Content-Transfer-Encoding: quoted-printable

{qp(form)}
--_000_AM0PR01MB0001AM0PR01MB0001_
Content-Type: text/html; charset="us-ascii"
Content-Transfer-Encoding: quoted-printable

{outlook_html}
--_000_AM0PR01MB0001AM0PR01MB0001_--
""")

write("yahoo_octet_stream.eml", f"""Date: Sat, 2 Jan 2027 11:20:45 +0000 (UTC)
From: Cy Berg <cy@example.org>
Reply-To: Cy Berg <cy.replies@example.org>
To: "coordinator@example.org" <coordinator@example.org>
Message-ID: <1234567.1.1798888845@mail.yahoo.example.org>
Subject: form
MIME-Version: 1.0
Content-Type: multipart/mixed; 
	boundary="----=_Part_1_1234567.1798888845"

------=_Part_1_1234567.1798888845
Content-Type: text/plain; charset=UTF-8
Content-Transfer-Encoding: 7bit

Sent from my phone
------=_Part_1_1234567.1798888845
Content-Type: application/octet-stream
Content-Transfer-Encoding: base64
Content-Disposition: attachment; filename="30001.FRM"

{b64((root / "examples/forms/30001.FRM").read_bytes())}------=_Part_1_1234567.1798888845--
""")

write("thunderbird_reply.eml", f"""Message-ID: <5f1e2d3c-0001@example.org>
Date: Sat, 2 Jan 2027 12:00:00 +0100
MIME-Version: 1.0
User-Agent: Mozilla Thunderbird
Subject: Re: Your voting form
Content-Language: en-US
To: coordinator@example.org
References: <kit-10001@example.org>
In-Reply-To: <kit-10001@example.org>
From: Ana Lind <ana@example.org>
Content-Type: text/plain; charset=UTF-8
Content-Transfer-Encoding: 8bit

Filled in below.

On 01/01/2027 10:00, coordinator@example.org wrote:
{quoted}""")

write("thunderbird_forward.eml", f"""Message-ID: <5f1e2d3c-0002@example.org>
Date: Sat, 2 Jan 2027 12:30:00 +0100
MIME-Version: 1.0
User-Agent: Mozilla Thunderbird
Subject: Fwd: My form
To: coordinator@example.org
From: Dag Holm <dag@example.org>
Content-Type: multipart/mixed; boundary="------------fwd0001"

This is a multi-part message in MIME format.
--------------fwd0001
Content-Type: text/plain; charset=UTF-8; format=flowed
Content-Transfer-Encoding: 7bit

Forwarding Ana's form, she could not reach you.

--------------fwd0001
Content-Type: message/rfc822; name="My form.eml"
Content-Disposition: attachment; filename="My form.eml"

MIME-Version: 1.0
Date: Sat, 2 Jan 2027 09:14:03 +0100
Message-ID: <CAF+gmail0002@mail.example.org>
Subject: My form
From: Ana Lind <ana@example.org>
To: dag@example.org
Content-Type: multipart/mixed; boundary="0000000000009f8e7d6c"

--0000000000009f8e7d6c
Content-Type: text/plain; charset="UTF-8"

For the coordinator.

--0000000000009f8e7d6c
Content-Type: text/plain; charset="US-ASCII"; name="10001.FRM"
Content-Disposition: attachment; filename="10001.FRM"
Content-Transfer-Encoding: base64

{b64(form)}--0000000000009f8e7d6c--

--------------fwd0001--
""")

inline_forward = qp(("Ana's form below.\n\n---------- Forwarded message ---------\n"
                     "From: Ana Lind <ana@example.org>\nDate: Sat, 2 Jan 2027 at 09:14\n"
                     "Subject: Voting form\nTo: <dag@example.org>\n\n" + form_text).encode())
write("gmail_inline_forward.eml", f"""MIME-Version: 1.0
Date: Sat, 2 Jan 2027 13:05:00 +0100
Message-ID: <CAF+gmail0003@mail.example.org>
Subject: Fwd: Voting form
From: Dag Holm <dag@example.org>
To: coordinator@example.org
Content-Type: text/plain; charset="UTF-8"
Content-Transfer-Encoding: quoted-printable

{inline_forward}""")


def flowed(text, width=72):
    lines = []
    for line in text.splitlines():
        # A hard line break has no space before it: a sender trims them.
        line = line.rstrip(" ")
        if line.startswith((" ", ">", "From ")):
            line = " " + line
        while len(line) > width and " " in line[:width]:
            cut = line.rindex(" ", 0, width)
            # DelSp=yes: the space of the soft break is added, the text's kept.
            lines.append(line[:cut + 1] + " ")
            line = line[cut + 1:]
        lines.append(line)
    return "\n".join(lines) + "\n"


write("apple_flowed_delsp.eml", f"""From: Eva Sund <eva@example.org>
Content-Type: text/plain;
	charset=us-ascii;
	delsp=yes;
	format=flowed
Content-Transfer-Encoding: 7bit
Mime-Version: 1.0 (Mac OS X Mail 16.0)
Subject: Form
Message-Id: <A1B2C3D4-0001@example.org>
Date: Sat, 2 Jan 2027 14:00:00 +0100
To: coordinator@example.org

{flowed(form_text)}""")

cp1252_text = form_text.replace("Judge ID : 10001", "Judge ID : 10001").replace(
    "[GENERAL INFORMATION]", "[GENERAL INFORMATION]\n\n Caf\u00e9 \u2013 na\u00efve \u20ac")
write("outlook_cp1252.eml", f"""From: Bo Strand <bo@example.org>
To: coordinator@example.org
Subject: =?Windows-1252?Q?Formul=E4r?=
Date: Sat, 2 Jan 2027 15:00:00 +0000
Message-ID: <000001d9@example.org>
MIME-Version: 1.0
Content-Type: text/plain;
	charset="Windows-1252"
Content-Transfer-Encoding: quoted-printable
X-Mailer: Microsoft Outlook 16.0

{qp(cp1252_text.encode("cp1252"))}""")

write("thunderbird_rfc2231.eml", f"""Message-ID: <5f1e2d3c-0003@example.org>
Date: Sat, 2 Jan 2027 16:00:00 +0100
MIME-Version: 1.0
User-Agent: Mozilla Thunderbird
Subject: Formul\u00e4r
To: coordinator@example.org
From: =?UTF-8?Q?Fr=C3=A9d=C3=A9rique_Ny?= <fred@example.org>
Content-Type: multipart/mixed; boundary="------------2231"

--------------2231
Content-Type: text/plain; charset=UTF-8

Mit Formular.

--------------2231
Content-Type: application/octet-stream;
 name*0*=UTF-8''%C3%84rger%20%E2%80%94%20Formul%C3%A4r%20f%C3%BCr%20den%20;
 name*1*=%4A%75ry.FRM
Content-Disposition: attachment;
 filename*0*=UTF-8''%C3%84rger%20%E2%80%94%20Formul%C3%A4r%20f%C3%BCr%20den%20;
 filename*1*=%4A%75ry.FRM
Content-Transfer-Encoding: base64

{b64(form)}
--------------2231--
""")

write("outlook_winmail.eml", f"""From: Bo Strand <bo@example.org>
To: coordinator@example.org
Subject: Form
Date: Sat, 2 Jan 2027 17:00:00 +0000
Message-ID: <000002d9@example.org>
MIME-Version: 1.0
Content-Type: multipart/mixed;
	boundary="----=_NextPart_000_0001_01D9"
X-MS-TNEF-Correlator: 00000000A1B2C3D4

This is a multipart message in MIME format.

------=_NextPart_000_0001_01D9
Content-Type: text/plain;
	charset="us-ascii"
Content-Transfer-Encoding: 7bit

See attached.

------=_NextPart_000_0001_01D9
Content-Type: application/ms-tnef;
	name="winmail.dat"
Content-Transfer-Encoding: base64
Content-Disposition: attachment;
	filename="winmail.dat"

{b64(bytes.fromhex("789f3e22000001900608000400000000000100010001079006000800000000") + form[:200])}
------=_NextPart_000_0001_01D9--
""")

zip_bytes = (out / "forms.zip.bin").read_bytes() if (out / "forms.zip.bin").exists() else None
if zip_bytes is None:
    sys.exit("fixtures/forms.zip.bin is missing: make it with "
             "'cd examples/forms && zip -X -q - 10001.FRM 20001.FRM > ../../tests/mail/fixtures/forms.zip.bin'")
write("gmail_zip.eml", f"""MIME-Version: 1.0
Date: Sat, 2 Jan 2027 18:00:00 +0100
Message-ID: <CAF+gmail0004@mail.example.org>
Subject: Both forms
From: Ana Lind <ana@example.org>
To: coordinator@example.org
Content-Type: multipart/mixed; boundary="000000000000zip0001"

--000000000000zip0001
Content-Type: text/plain; charset="UTF-8"

Zipped.

--000000000000zip0001
Content-Type: application/zip; name="forms.zip"
Content-Disposition: attachment; filename="forms.zip"
Content-Transfer-Encoding: base64

{b64(zip_bytes)}--000000000000zip0001--
""")

write("enigmail_signed.eml", f"""Message-ID: <5f1e2d3c-0004@example.org>
Date: Sat, 2 Jan 2027 19:00:00 +0100
MIME-Version: 1.0
User-Agent: Mozilla Thunderbird
Subject: Signed form
To: coordinator@example.org
From: Ana Lind <ana@example.org>
Content-Type: multipart/signed; micalg=pgp-sha256;
 protocol="application/pgp-signature";
 boundary="------------sig0001"

This is an OpenPGP/MIME signed message (RFC 4880 and 3156)
--------------sig0001
Content-Type: multipart/mixed; boundary="------------sig0002"

--------------sig0002
Content-Type: text/plain; charset=UTF-8
Content-Transfer-Encoding: 7bit

Signed, as ever.

--------------sig0002
Content-Type: text/plain; charset=UTF-8; name="10001.FRM"
Content-Disposition: attachment; filename="10001.FRM"
Content-Transfer-Encoding: base64

{b64(form)}
--------------sig0002--

--------------sig0001
Content-Type: application/pgp-signature; name="OpenPGP_signature.asc"
Content-Description: OpenPGP digital signature
Content-Disposition: attachment; filename="OpenPGP_signature.asc"

-----BEGIN PGP SIGNATURE-----

wsF5BAABCAAjFiEEAAAAAAAAAAAAAAAAAAAAAAAAAAAFAmAAAAAFAwAAAAAACgkQ
=AAAA
-----END PGP SIGNATURE-----

--------------sig0001--
""")

write("enigmail_encrypted.eml", """Message-ID: <5f1e2d3c-0005@example.org>
Date: Sat, 2 Jan 2027 19:30:00 +0100
MIME-Version: 1.0
User-Agent: Mozilla Thunderbird
Subject: ...
To: coordinator@example.org
From: Ana Lind <ana@example.org>
Content-Type: multipart/encrypted;
 protocol="application/pgp-encrypted";
 boundary="------------enc0001"

This is an OpenPGP/MIME encrypted message (RFC 4880 and 3156)
--------------enc0001
Content-Type: application/pgp-encrypted
Content-Description: PGP/MIME version identification

Version: 1

--------------enc0001
Content-Type: application/octet-stream; name="encrypted.asc"
Content-Description: OpenPGP encrypted message
Content-Disposition: inline; filename="encrypted.asc"

-----BEGIN PGP MESSAGE-----

wcFMAAAAAAAAAAAAAQ//AAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA
=AAAA
-----END PGP MESSAGE-----

--------------enc0001--
""")

html_only = qp(('<div dir="ltr">' + html_lines + '<blockquote class="gmail_quote">quoted<br>line'
                '</blockquote></div>\n').encode())
write("gmail_html_only.eml", f"""MIME-Version: 1.0
Date: Sat, 2 Jan 2027 20:00:00 +0100
Message-ID: <CAF+gmail0005@mail.example.org>
Subject: form (from the web)
From: Ana Lind <ana@example.org>
To: coordinator@example.org
Content-Type: text/html; charset="UTF-8"
Content-Transfer-Encoding: quoted-printable

{html_only}""")

write("split_words.eml", f"""From: =?UTF-8?B?SGVsbG8=?= =?UTF-8?B?IHdvcmxk?= <ana@example.org>
To: coordinator@example.org
Subject: =?UTF-8?B?SGVsbG8=?= =?UTF-8?B?IHdvcmxk?=
Date: Sat, 2 Jan 2027 21:00:00 +0100
Message-ID: <split-0001@example.org>
MIME-Version: 1.0
Content-Type: multipart/mixed; boundary="split"

--split
Content-Type: text/plain; charset=UTF-8

Split words.

--split
Content-Type: application/octet-stream; name="=?UTF-8?B?MTAw?= =?UTF-8?B?MDEuRlJN?="
Content-Disposition: attachment; filename="=?UTF-8?B?MTAw?= =?UTF-8?B?MDEuRlJN?="
Content-Transfer-Encoding: base64

{b64(form)}--split--
""")
