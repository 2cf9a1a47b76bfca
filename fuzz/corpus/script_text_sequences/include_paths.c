:-I /a
%%
:-R /a
:-I /b
int bad = ;
%%
:-I /c
