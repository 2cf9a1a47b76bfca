:rm nowhere, 12
:nothing
:- 5
:-I
:-Q x
:-I /tmp/tvk\ dir
:-R /tmp/tvk\ dir
