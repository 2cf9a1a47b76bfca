#define F(x) F(x)+1
F(2) "a\tb" __LINE__ __FILE__
