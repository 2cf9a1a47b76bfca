int pz(int a);
%%
int pz(int a) { return a * 3; }
%%
out("%d", pz)5));
