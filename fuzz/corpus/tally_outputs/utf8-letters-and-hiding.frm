Quaverholmsby.]I[.Voting.Form.................................................

[GENERAL INFORMATION]

 Judge ID : 11111
 Division : CORE
 Category : VETERAN
 Songs    : 4

 This form is divided into logical sections:

 General Information - You're reading it now.  :)
 Voting Key          - Descriptions on _how_ songs should be judged.
 Rating - Main       - Where you enter in the scores for songs.
 Rating - Comments   - Where you enter in comments for each song.
 Checklist           - Here you mark off stuff as you do it.
 Final Stuff         - A little questionaire and wrapup.

 Here are some general things to remember:

 -all voting forms are due by July 11th, 1995
 -questions about ID numbers should be sent to Marlpit at
    marlpit@example.org
 -questions about the voting system should be sent to Fenwhistle at
    fenw@example.org
 -report any problems with songs immediately to us
 -use ONLY the player listed for each song
 -don't discuss your scores with other people
 -you can always write us with questions or comments
 -you are special and important :)

 Here is the information on the players:

    TrackPlay 2.1         (212k) trkply21.zip
    ModBox 1.07            (97k) modbx107.zip
    Quaver Player 3.0     (385k) qvrply30.zip
    Spindle 0.95           (64k) spndl095.zip
    Looptone 1.2          (143k) looptn12.zip
    Hornbeam Tracker 4   (1024k) hrnbmtr4.zip
    Pitchfork 2.60        (256k) pitchf26.zip
    Orrery Mod 1.1        (118k) orrery11.zip

 All players can be found under /pub/demos/gorvel/qh3/players on
 ftp.quav.test.


[VOTING KEY]

 Every song is rated on a 10 point scale: 0.0 is the lowest score there is
 and 10.0 the best possible.  Scores go in steps of 0.1, so 7.3 is fine but
 7.35 is not.  Each song is rated in the 5 areas listed below.

 Samples     - Are the samples right for the song?  Are they ripped?  (Ripped
               samples aren't necessarily bad -- use your own judgement.)  Too
               loud, too quiet, sampled too low?  Loops go under Technical.

 Technical   - Are samples looped wrong?  Too much bass or treble?  Are the
               chords faded out completely, or are there hanging notes?  Are
               pitch bends, vibratos and retriggers right?  Too fast or slow?

 Form        - Does the song have a good structure?  Does it start and end
               well?  Too short or long, too intense or weak?  Good chords?

 Personal    - How much did you like the song?

 Originality - This isn't necessarily a measure of innovation.  Does the song
               sound fresh and new, or is it a theme re-used from lots of
               other songs?  Is it creative or clever?

 Besides the scores in the 5 categories, please give comments for each song.
 The text file qh3vote.txt has examples of what comments should look like.


[RATING - MAIN]

 Here is where you enter the scores for each song.  Each column in upper case
 stands for one of the categories above.  There is a line of dashes after
 every 3 songs, so you won't get confused when you enter the numbers.

   Song     | Length | SAM | TEC | FRM | ORI | PER | Song Player
---------------------------------------------------------------------------
            |        |     |     |     |     |     |
ALPHA.MOD |   1000 | 8  8      | 8   | 8  8      | Spin "One"
            |        |     |     |     |     |     |
BETA.S3M |  22000 | 6 6 | 6 | 6 6 | Loop, 2
            |        |     |     |     |     |     |
GAMMA.XM  |    333 | 8 7 | 7 | 7 6| Spin "One"
            |        |     |     |     |     |     |
- - - - - - - - - - - - - - - - - - - - - - - - - - - - - - - - - - - - - - 
            |        |     |     |     |     |     |
DELTA.IT  |   4444 |5 5|5|5 5| Loop, 2
            |        |     |     |     |     |     |
---------------------------------------------------------------------------
    4 songs    27777 bytes


[RATING - COMMENTS]

 Here is where you comment on the songs and their authors.  Your comments
 will be included when the final results are released -- your ID number
 won't.  Please try to be objective; a comment may be deleted if it is
 offensive.  Be tough on the Veterans and compassionate with the Rookies,
 who are just getting started.  If you need more room for a song, add as
 many extra lines as you like.

 Comments About ALPHA - 
 Kåre här: en låt – 夜 🎵 ok‮evil⁦x⁩ hid​den﻿  񐀀 ﷐ \u{202E}
 Bright samples, the bass, a bit loud.
 "Quoted", with commas.





 Comments About BETA - 





 Comments About GAMMA - 
 Ends too soon.





 Comments About DELTA - 





[STATISTICS]

 Total Uncompressed Size of Songs  :    27777 bytes
 Total Compressed   Size of Songs  :    13600 bytes
 Estimated Download time for 14.4k :        0 minutes
 Estimated Download time for 28.8k :        0 minutes


[CHECKLIST]

 This is an easy reference list of things to do.  Tick each one off as you
 go along by putting an X between its brackets.

 [ ] Made sure my ID number is correct at the top of this form.
 [ ] If I entered a song, and it is on this list, delete it immediately.
       We didn't have time to check for all such cases, and judging your
       own song means being disqualified.
 [ ] Looked over the entire form so I know what's here.
 [ ] Downloaded the entries I'm supposed to vote on.
       ftp.quav.test /pub/demos/gorvel/qh3/veteran and
                     /pub/demos/gorvel/qh3/rookie
 [ ] Downloaded the players I'm supposed to vote with.
       ftp.quav.test /pub/demos/gorvel/qh3/players
 [ ] Printed out this form so I can use it when voting (not required).
 [ ] Listened to each song in the correct player and wrote down scores and
       comments for each one.  I know that a judge who uses the wrong
       player can be disqualified.
 [ ] Added other songs to my list and voted on them (not required).
 [ ] Checked over the scores to make sure there were no errors.
 [ ] Deleted the [GENERAL INFORMATION] section from this form.
 [ ] Deleted the [STATISTICS] section from this form.
 [ ] I will finish this form before July 11th, 1995.
 [ ] I will send this form to fenw@example.org so that Fenwhistle can put
       the final results together.
 [ ] Deleted this section of the form ([CHECKLIST])


[FINAL STUFF]

 Please take a moment to fill out this little questionnaire; it helps us
 make Quaverholmsby 4 even better.  The 'Other comments :' part is the place
 for anything else on your mind, such as how high you thought the quality
 of the entries was this year.  These comments might be included in the
 final results.

 What I liked most about this voting system was :




 What I liked least about this voting system was :




 Other comments :




 [ ] I promise that all the information on this form is correct to the best
     of my knowledge.

.................................................Quaverholmsby.]I[.Voting.Form