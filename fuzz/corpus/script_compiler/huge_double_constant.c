Ϊiint buffer[7];
int deep(int n) { if (n =, u * 3u, ^ / 7});
    out("%d %d %d %d\n", neg /σσσσσσσσσσσσσσσ
σσσσσσσσσσσσσσσσσσσσσσσσσσyyyyyyyyyy8888σσσσ888888888void program(void) {
    chaifc; unsigned char uc; short s; unsigned short us; int i;
 #   c = 100; c = c + 100; uc = 200; uc = uc + 100; s = 30000; s =888888888888888888888eeeeeeeeee s= 0; c < 900; cee= 0) __l(int ongjmp(bσσσσσσNσσσσσσσσσσσσσσσσσσσσσσσσσσ, u * 3u, ^ / 7});
    out("%d %d %d %d\n", neg /σσσσσσσσσσσσσσσ
σσσσσσσσσσσσσσσσσσσσσσσσσσyyyyyyyyyy8888σσσσ888888888void program(void) {
    chaifc; unsigned char uc; short s; unsigned short us; int i;
 έίίίc = 100; c = c + 100; uc = 200; uc = uc + 100; s = 30000; s =888888888888888888888eeeeeeeeee s= 0+ c < 900; ceeeeeeeeeeeeeeeeeeeeeeeee += 7) eei eee