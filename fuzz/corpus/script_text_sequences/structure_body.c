/* Tag sq starts incomplete with the pointer sp, and two later texts give it bodies; the last sets
   v.c and points sp at v. */
struct sq; struct sq *sp;
%%
struct sq { int a; int b; }; int bad = ;
%%
struct sq { int a; double c; }; struct sq v; v.c = 2.5; sp = &v;
