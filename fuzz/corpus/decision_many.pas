unit Unit1; 
function Decide(cds):variant; 
begin 
  Result := 0; 
 if (2 = 2) and (150.75 >= 100) and (18 <= 18) and (1 <> 2) and (0.5 < 1) then
     Result := 1;
end; 
end. 
